// Generates the 38 factory amp models (assets/models/AMP1-GAIN1.0.json …
// AMP2-GAIN10.0.json) and their README, measuring every one through the
// project's own model engine.
// Usage: make_models <output folder>
//        make_models --measure <models folder>   (the figures of existing files)
//        make_models --listen <models folder> <impulse-response blob> <output folder>
#include "AmpDesigner.h"
#include "AmpMeasurement.h"
#include "AmpVoicing.h"
#include "ListeningRender.h"
#include "ModelFile.h"
#include "ModelLoader.h"
#include "ModelsReadme.h"
#include "simd/InstructionSet.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

std::string modelFileName (int amp, double gainSetting)
{
    char name[32];
    std::snprintf (name, sizeof name, "AMP%d-GAIN%.1f.json", amp, gainSetting);
    return name;
}

std::string modelText (const ampdesign::AmpVoicing& voicing, double gainSetting, double outputGain, double loudnessDb)
{
    ampdesign::ModelFileContent content;
    content.weights = ampdesign::designAmp (voicing, gainSetting, outputGain).flatten();
    for (float weight : content.weights)
        if (! std::isfinite (weight))
            throw std::runtime_error ("a designed weight is not finite");
    content.loudnessDb = loudnessDb;
    content.gainSetting = gainSetting;
    content.amp = voicing.amp;
    return ampdesign::modelFileText (content);
}

double pluckLoudness (const std::string& text)
{
    auto model = ampdesign::loadModel (text);
    return ampdesign::rmsDb (ampdesign::render (*model, ampdesign::testPlucks()));
}

ampdesign::ModelFigures measure (const std::string& text)
{
    ampdesign::ModelFigures figures;
    figures.loudnessDb = pluckLoudness (text);
    const double levels[] = { -30.0, -18.0, -6.0 };
    for (int i = 0; i < 3; ++i)
    {
        auto model = ampdesign::loadModel (text);
        const auto out = ampdesign::render (*model, ampdesign::testSine (levels[i]));
        figures.thdPercent[i] = ampdesign::sineThdPercent (out);
        if (levels[i] == -18.0)
            figures.sineLevelDb = ampdesign::sineLevelDb (out);
    }
    for (int level = 0; level < 3; ++level)
        for (int i = 0; i < 2; ++i)
            figures.aliasingDb[level][i] = ampdesign::aliasingDb (*ampdesign::loadModel (text), ampdesign::aliasingFrequenciesHz[i],
                                                                  ampdesign::aliasingLevelsDb[level]);
    figures.smallSignalSpreadDb = ampdesign::smallSignalSpreadDb (text);
    const auto response = ampdesign::linearisedImpulseResponse (text);
    figures.clickPeakSample = ampdesign::peakSample (response);
    figures.groupDelaySamples = ampdesign::groupDelaySamples (response, 1000.0);
    figures.strumOffset = ampdesign::meanOf (ampdesign::render (*ampdesign::loadModel (text), ampdesign::testStrum()));
    return figures;
}

void printFigures (const ampdesign::ModelFigures& figures)
{
    std::cout << figures.fileName << "  THD " << figures.thdPercent[0] << " / " << figures.thdPercent[1] << " / "
              << figures.thdPercent[2] << " %  loudness " << figures.loudnessDb << " dB  aliasing";
    for (const auto& level : figures.aliasingDb)
        std::cout << " " << level[0] << " / " << level[1];
    std::cout << " dB  small signal " << figures.smallSignalSpreadDb << " dB  click peak " << figures.clickPeakSample
              << "  group delay " << figures.groupDelaySamples << "  strum offset " << figures.strumOffset << "\n";
}

// Designs the model at this gain step of the voicing, with the make-up gain
// that puts its loudness on the voicing's ramp, writes its file into folder
// and returns its figures; false when the file cannot be written.
bool writeModel (const ampdesign::AmpVoicing& voicing, int step, const std::string& folder,
                 ampdesign::ModelFigures& figures)
{
    const double gainSetting = 1.0 + 0.5 * step;
    // The make-up gain puts the loudness on a gentle ramp; the head is
    // linear, so one correction lands it.
    const double target = voicing.loudnessDb[0] + step / 18.0 * (voicing.loudnessDb[1] - voicing.loudnessDb[0]);
    const double unscaled = pluckLoudness (modelText (voicing, gainSetting, 1.0, 0.0));
    const double outputGain = std::pow (10.0, (target - unscaled) / 20.0);

    // Measured with the final weights; the loudness in the metadata
    // does not change the network.
    figures = measure (modelText (voicing, gainSetting, outputGain, 0.0));
    figures.loudnessDb = std::round (figures.loudnessDb * 100.0) / 100.0;
    figures.fileName = modelFileName (voicing.amp, gainSetting);
    const std::string text = modelText (voicing, gainSetting, outputGain, figures.loudnessDb);

    std::ofstream file (folder + "/" + figures.fileName, std::ios::binary | std::ios::trunc);
    file << text;
    if (! file)
    {
        std::cerr << "make_models: cannot write " << figures.fileName << "\n";
        return false;
    }
    printFigures (figures);
    return true;
}

// All 38 models and the README with their figures.
int writeModels (const std::string& folder)
{
    std::vector<ampdesign::ModelFigures> table;
    for (const auto* voicing : { &ampdesign::amp1Voicing(), &ampdesign::amp2Voicing() })
        for (int step = 0; step < 19; ++step)
        {
            ampdesign::ModelFigures figures;
            if (! writeModel (*voicing, step, folder, figures))
                return 1;
            table.push_back (figures);
        }

    std::ofstream readme (folder + "/README.md", std::ios::binary | std::ios::trunc);
    readme << ampdesign::modelsReadme (table);
    if (! readme)
    {
        std::cerr << "make_models: cannot write the README\n";
        return 1;
    }
    return 0;
}

// Measures the 38 model files of a folder, as written or as they were.
int measureModels (const std::string& folder)
{
    for (int amp : { 1, 2 })
        for (int step = 0; step < 19; ++step)
        {
            const std::string name = modelFileName (amp, 1.0 + 0.5 * step);
            std::ifstream file (folder + "/" + name, std::ios::binary);
            if (! file)
            {
                std::cerr << "make_models: cannot read " << name << "\n";
                return 1;
            }
            const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
            auto figures = measure (text);
            figures.fileName = name;
            printFigures (figures);
        }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    // The models' loudness and figures are measured through the engine, whose
    // kernels round differently on each instruction set: the baseline one
    // gives the same files on every x86-64 machine.
    simd::forceInstructionSet (simd::InstructionSet::sse2);

    if (argc == 5 && std::string (argv[1]) == "--listen")
    {
        try
        {
            ampdesign::renderListeningFiles (argv[2], argv[3], argv[4]);
            return 0;
        }
        catch (const std::exception& error)
        {
            std::cerr << "make_models: " << error.what() << "\n";
            return 1;
        }
    }
    const bool measuring = argc == 3 && std::string (argv[1]) == "--measure";
    if (argc != 2 && ! measuring)
    {
        std::cerr << "usage: make_models <output folder>\n"
                     "       make_models --measure <models folder>\n"
                     "       make_models --listen <models folder> <impulse-response blob> <output folder>\n";
        return 2;
    }

    try
    {
        return measuring ? measureModels (argv[2]) : writeModels (argv[1]);
    }
    catch (const std::exception& error)
    {
        std::cerr << "make_models: " << error.what() << "\n";
        return 1;
    }
}
