#include "processor/EqAudioProcessor.h"

#include "neural/ModelFactory.h"
#include "processor/AmpModelFile.h"
#include "processor/EmbeddedResource.h"

#include <cmath>


void EqAudioProcessor::loadAmpModel (int ampNumber, double gain, int bankIndex)
{
    const auto resource = findEmbeddedResource (ampModelFileName (ampNumber, gain));
    if (! resource.isAvailable())
        return;

    loadAmpModelText (resource.data, (size_t) resource.size, bankIndex);
}

void EqAudioProcessor::loadAmpModelText (const char* text, size_t sizeInBytes, int bankIndex)
{
    if (! juce::isPositiveAndBelow (bankIndex, (int) ampModels.size()))
        return;

    auto& entry = ampModels[(size_t) bankIndex];

    // A model the engine refuses must not take the host down with the whole
    // processor: its entry stays empty, which the audio path plays through dry.
    try
    {
        neural::ModelData data;
        if (! readAmpModelText (text, sizeInBytes, data))
            return;

        entry = neural::createModel (data);
    }
    catch (const std::exception& error)
    {
        entry.reset();
        juce::Logger::writeToLog ("Amp model " + juce::String (bankIndex) + " could not be built: " + error.what());
    }
    catch (...)
    {
        entry.reset();
        juce::Logger::writeToLog ("Amp model " + juce::String (bankIndex) + " could not be built");
    }
}

void EqAudioProcessor::selectAmpModel()
{
    const bool isAmp1 = parameterState.getParameterAsValue ("is amp 1").getValue();
    const double ampGain = (float) parameterState.getParameterAsValue ("amp gain").getValue();

    const int bankSize = (int) ampModels.size();
    const int modelsPerAmp = bankSize / 2;
    const int base = isAmp1 ? 0 : modelsPerAmp;

    requestAmpCrossfade();

    // The parameter's range keeps the index inside the amp's half of the bank;
    // a tree restored from outside may hold anything, so it is limited all the same.
    const double rawSteps = (ampGain - 1.0) * 2.0;
    const double lastStep = (double) juce::jmax (0, modelsPerAmp - 1);
    const double steps = std::isfinite (rawSteps) ? juce::jlimit (0.0, lastStep, rawSteps) : 0.0;
    const int index = base + (int) steps;
    ampModelIndex.exchange (index);

    if (bankSize == 0)
        return;

    // What comes back is a model the audio thread never took; it is released
    // here, on the message thread (the bank still holds it anyway).
    auto untaken = std::atomic_exchange (&pendingAmpModel, ampModels[(size_t) ampModelIndex.load()]);
    untaken.reset();
}

void EqAudioProcessor::requestAmpCrossfade()
{
    if (auto* ampSmooth = parameterState.getParameter ("amp smooth"))
        ampSmooth->setValueNotifyingHost (1.0f);
}
