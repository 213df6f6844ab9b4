#include "processor/EqAudioProcessor.h"

#include <algorithm>
#include <cmath>

void EqAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that sends more than it announced gets its block in slices of the
    // announced size, so that it sounds as the blocks it prepared for would.
    sliceLength = maximumExpectedSamplesPerBlock > 0 ? std::min (maximumExpectedSamplesPerBlock, maxBlockSize) : maxBlockSize;

    // At any other host rate the whole chain runs at the rate its models,
    // cabinets, gate, bands and reverb were made for, behind a converter pair;
    // the host is told the pair's delay, and nothing of the chain's own.
    chainRateConversion.prepare (sampleRate, SignalChainConstants::chainSampleRate, maxBlockSize);
    const auto chainRate = chainRateConversion.isActive() ? SignalChainConstants::chainSampleRate : sampleRate;
    setLatencySamples (chainRateConversion.latencyFrames());

    // Every stage is prepared for the longest slice the work buffers hold,
    // whatever the host announced.
    inputStage.prepare (chainRate, maxBlockSize);
    gateDetectionStage.prepare (chainRate, maxBlockSize);
    ampModelStage.prepare (chainRate, maxBlockSize);
    gateGainStage.prepare (chainRate, maxBlockSize);
    cabinetStage.prepare (chainRate, maxBlockSize);
    toneStage.prepare (chainRate, maxBlockSize);
    reverbStage.prepare (chainRate, maxBlockSize);
    outputGainStage.prepare (chainRate, maxBlockSize);
    fadeInStage.prepare (chainRate, maxBlockSize);
    outputMeterStage.prepare (chainRate, maxBlockSize);
    bypassStage.prepare (sampleRate, getLatencySamples());
}

void EqAudioProcessor::releaseResources() {}

void EqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithBypass (buffer, false);
}

void EqAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithBypass (buffer, true);
}

void EqAudioProcessor::processWithBypass (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = getTotalNumInputChannels();
    for (auto channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Each parameter is read once per host block, however many slices it takes.
    auto blockParameters = BlockParameters::read (parameters, blockParameterDefaults);
    // An ended fade whose parameter the message thread has not cleared yet.
    if (crossfadeEnd.isMarked())
        blockParameters.ampSmooth = false;

    const auto numChannels = std::min ({ numInputs, buffer.getNumChannels(), 2 });
    const auto numFrames = buffer.getNumSamples();
    for (int start = 0; start < numFrames; start += BypassStage::maxFrames)
    {
        // Refers to the host's block: nothing is allocated.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (BypassStage::maxFrames, numFrames - start));
        bypassStage.keepDry (part, numChannels);
        processChain (part, blockParameters);
        bypassStage.mix (part, numChannels, bypassed);
    }
}

void EqAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, BlockParameters& blockParameters)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numFrames = buffer.getNumSamples();
    if (! chainRateConversion.isActive())
    {
        for (int start = 0; start < numFrames; start += sliceLength)
            processSlice (buffer, start, std::min (sliceLength, numFrames - start), blockParameters);
        return;
    }

    const auto numChannels = std::min ({ numInputs, buffer.getNumChannels(), 2 });
    if (numChannels <= 0)
        return;
    for (int start = 0; start < numFrames; start += sliceLength)
    {
        float* hostChannels[2] = { buffer.getWritePointer (0, start), numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr };
        chainRateConversion.process (hostChannels, numChannels, std::min (sliceLength, numFrames - start),
                                     [&] (float* const* chainChannels, int chainFrames) {
                                         // Refers to the converter's blocks: nothing is allocated.
                                         juce::AudioBuffer<float> chainBlock (chainChannels, numChannels, chainFrames);
                                         for (int chainStart = 0; chainStart < chainFrames; chainStart += maxBlockSize)
                                             processSlice (chainBlock, chainStart, std::min (maxBlockSize, chainFrames - chainStart), blockParameters);
                                     });
    }
}

void EqAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer,
                                     int startFrame,
                                     int numFrames,
                                     BlockParameters& blockParameters)
{
    const auto numChannels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    if (numChannels <= 0 || numFrames <= 0)
        return;

    AudioSlice slice { { buffer.getWritePointer (0, startFrame), numChannels > 1 ? buffer.getWritePointer (1, startFrame) : nullptr },
                       numChannels,
                       numFrames,
                       blockParameters,
                       workBuffers[0].data(),
                       workBuffers[1].data(),
                       workBuffers[2].data() };

    silenceUnlessFinite (slice);
    inputStage.process (slice);
    gateDetectionStage.process (slice);
    ampModelStage.process (slice);
    gateGainStage.process (slice);
    cabinetStage.process (slice);
    toneStage.process (slice);
    reverbStage.process (slice);
    outputGainStage.process (slice);
    fadeInStage.process (slice);
    // Finite input can still overflow on the way (a model or gain pushing a
    // huge sample past the float range): the host never gets such a block.
    silenceUnlessFinite (slice);
    outputMeterStage.process (slice);
}

void EqAudioProcessor::retireCustomImpulseResponses()
{
    for (auto& impulseResponse : customImpulseResponses)
        retiredImpulseResponses.push_back (std::move (impulseResponse));
    customImpulseResponses.clear();

    // Nothing can take a new reference to a retired impulse response, so one
    // whose only owner is this list is free for good.
    retiredImpulseResponses.erase (std::remove_if (retiredImpulseResponses.begin(),
                                                   retiredImpulseResponses.end(),
                                                   [] (const auto& impulseResponse) { return impulseResponse.use_count() <= 1; }),
                                   retiredImpulseResponses.end());
}
