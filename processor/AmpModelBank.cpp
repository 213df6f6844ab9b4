#include "processor/EqAudioProcessor.h"

#include "neural/ModelFactory.h"
#include "neural/wavenet/WaveNet.h"
#include "processor/AmpModelFile.h"
#include "processor/EmbeddedResource.h"

#include <algorithm>
#include <cmath>

namespace
{

// Builds one bank entry from model text. Returns what the model engine
// objected to, or an empty text.
juce::String buildAmpModel (const char* text, size_t sizeInBytes, int bankIndex, std::shared_ptr<neural::DSP>& entry)
{
    // A model the engine refuses must not take the host down with the whole
    // processor: its entry stays empty, which the audio path plays through dry.
    try
    {
        neural::ModelData data;
        if (! readAmpModelText (text, sizeInBytes, data))
            return {};

        auto model = neural::createModel (data);
        // The block limit is checked here, so the audio thread's calls check nothing.
        model->prepareForBlocks (EqAudioProcessor::maxBlockSize);
        entry = std::move (model);
        return {};
    }
    catch (const std::exception& error)
    {
        entry.reset();
        return "Amp model " + juce::String (bankIndex) + " could not be built: " + error.what();
    }
    catch (...)
    {
        entry.reset();
        return "Amp model " + juce::String (bankIndex) + " could not be built";
    }
}

juce::String buildEmbeddedAmpModel (int ampNumber, double gain, int bankIndex, std::shared_ptr<neural::DSP>& entry)
{
    const auto resource = findEmbeddedResource (ampModelFileName (ampNumber, gain));
    if (! resource.isAvailable())
        return {};

    return buildAmpModel (resource.data, (size_t) resource.size, bankIndex, entry);
}

} // namespace

void EqAudioProcessor::loadAmpModel (int ampNumber, double gain, int bankIndex)
{
    if (! juce::isPositiveAndBelow (bankIndex, (int) ampModels.size()))
        return;

    const auto problem = buildEmbeddedAmpModel (ampNumber, gain, bankIndex, ampModels[(size_t) bankIndex]);
    if (problem.isNotEmpty())
        juce::Logger::writeToLog (problem);
}

void EqAudioProcessor::loadAmpModelText (const char* text, size_t sizeInBytes, int bankIndex)
{
    if (! juce::isPositiveAndBelow (bankIndex, (int) ampModels.size()))
        return;

    const auto problem = buildAmpModel (text, sizeInBytes, bankIndex, ampModels[(size_t) bankIndex]);
    if (problem.isNotEmpty())
        juce::Logger::writeToLog (problem);
}

void EqAudioProcessor::loadAmpModelBank()
{
    // Index (amp - 1) * 19 + (gain - 1) * 2: amp 1 at gains 1.0 ... 10.0, then amp 2.
    int bankIndex = 0;
    for (int ampNumber = 1; ampNumber <= 2; ++ampNumber)
        for (int halfSteps = 0; halfSteps < 19; ++halfSteps)
            loadAmpModel (ampNumber, 1.0 + 0.5 * halfSteps, bankIndex++);

    // The bank runs one model at a time, and a cross-fade its two one after
    // the other, so the models can share one chunk storage. Only here, before
    // audio runs: a model built later keeps its own.
    const auto sharedScratch = std::make_shared<neural::wavenet::ChunkScratch>();
    for (const auto& model : ampModels)
        if (auto* waveNet = dynamic_cast<neural::wavenet::WaveNet*> (model.get()))
            waveNet->shareChunkScratch (sharedScratch);
}

int EqAudioProcessor::ampModelIndexFor (bool isAmp1, double ampGain, int bankSize) noexcept
{
    const int modelsPerAmp = bankSize / 2;
    const int base = isAmp1 ? 0 : modelsPerAmp;

    // The parameter's range keeps the index inside the amp's half of the bank;
    // it is limited all the same, in case the range ever changes.
    const double rawSteps = (ampGain - 1.0) * 2.0;
    const double lastStep = (double) juce::jmax (0, modelsPerAmp - 1);
    const double steps = std::isfinite (rawSteps) ? juce::jlimit (0.0, lastStep, rawSteps) : 0.0;
    return base + (int) steps;
}

void EqAudioProcessor::selectAmpModel()
{
    ampModelIndex = ampModelIndexFor (parameters.isAmp1.get(), parameters.ampGain.get(), (int) ampModels.size());
}
