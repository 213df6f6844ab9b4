#include "processor/EqAudioProcessor.h"

#include "processor/ToneBandGains.h"

#include <algorithm>
#include <cmath>

void EqAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Some hosts prepare from another thread while a block is being processed:
    // the block runs under the callback lock, so the set-up waits for it, and
    // the next block meets the chain whole. The host hears of the latency
    // after, with the lock released, as it may call back from that notice.
    int latencyFrames = 0;
    {
        const juce::ScopedLock lock (getCallbackLock());
        latencyFrames = prepareChain (sampleRate, maximumExpectedSamplesPerBlock);
    }
    setLatencySamples (latencyFrames);
}

int EqAudioProcessor::prepareChain (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that sends more than it announced gets its block in slices of the
    // announced size, so that it sounds as the blocks it prepared for would.
    sliceLength = maximumExpectedSamplesPerBlock > 0 ? std::min (maximumExpectedSamplesPerBlock, maxBlockSize) : maxBlockSize;

    // At any other host rate the whole chain runs at the rate its models,
    // cabinets, gate, bands and reverb were made for, behind a converter pair;
    // the host is told the pair's delay, and nothing of the chain's own.
    chainRateConversion.prepare (sampleRate, SignalChainConstants::chainSampleRate, maxBlockSize);
    const auto chainRate = chainRateConversion.isActive() ? SignalChainConstants::chainSampleRate : sampleRate;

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
    bypassStage.prepare (sampleRate, chainRateConversion.latencyFrames());
    expectedTimelinePosition = -1;
    lastTimelinePosition = -1;
    return chainRateConversion.latencyFrames();
}

// Nothing is freed: a host that processes after it (against the rules) still
// meets a prepared chain.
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

    const auto numChannels = std::min ({ numInputs, buffer.getNumChannels(), 2 });
    const auto numFrames = buffer.getNumSamples();
    followTimeline (numFrames);
    for (int start = 0; start < numFrames; start += BypassStage::maxFrames)
    {
        // Refers to the host's block: nothing is allocated.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (BypassStage::maxFrames, numFrames - start));
        bypassStage.keepDry (part, numChannels);
        processChain (part);
        bypassStage.mix (part, numChannels, bypassed);
    }
}

void EqAudioProcessor::followTimeline (int numFrames)
{
    if (! chainRateConversion.isActive())
        return;
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;
    const auto timeInSamples = position->getTimeInSamples();
    if (! timeInSamples.hasValue())
        return;

    // The converters' phase follows the timeline, so that a render started
    // anywhere lines up with one played from the start. A host that holds
    // its position while stopped is not locating on every block.
    const auto now = *timeInSamples;
    const bool starts = expectedTimelinePosition < 0;
    const bool locates = now != expectedTimelinePosition && now != lastTimelinePosition;
    if (starts || locates)
        chainRateConversion.startAt (now);
    lastTimelinePosition = now;
    expectedTimelinePosition = now + numFrames;
}

void EqAudioProcessor::processChain (juce::AudioBuffer<float>& buffer)
{
    const auto numInputs = getTotalNumInputChannels();
    // The parameters are read for every slice of the host's block, and what
    // they name takes effect in that slice.
    const auto numFrames = buffer.getNumSamples();
    if (! chainRateConversion.isActive())
    {
        for (int start = 0; start < numFrames; start += sliceLength)
        {
            auto blockParameters = BlockParameters::read (parameters, blockParameterDefaults);
            processSlice (buffer, start, std::min (sliceLength, numFrames - start), blockParameters);
        }
        return;
    }

    const auto numChannels = std::min ({ numInputs, buffer.getNumChannels(), 2 });
    if (numChannels <= 0)
        return;
    for (int start = 0; start < numFrames; start += sliceLength)
    {
        auto blockParameters = BlockParameters::read (parameters, blockParameterDefaults);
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

    followParameters (blockParameters);

    silenceUnlessFinite (slice);
    inputStage.process (slice);
    gateDetectionStage.process (slice);
    ampModelStage.process (slice);
    publishCrossfade();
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

void EqAudioProcessor::followParameters (const BlockParameters& blockParameters)
{
    // The bank never changes while audio runs, so taking a model from it
    // costs a reference, and dropping one never frees it.
    const auto bankSize = (int) ampModels.size();
    if (bankSize > 0)
    {
        const auto index = ampModelIndexFor (blockParameters.isAmp1, blockParameters.ampGain, bankSize);
        if (index != playingModelIndex)
        {
            // The first slice plays what the parameters name from its first
            // sample: there is nothing to fade from yet.
            const bool withCrossfade = playingModelIndex >= 0;
            playingModelIndex = index;
            ampModelStage.play (ampModels[(size_t) index], withCrossfade);
        }
    }

    followCabinetChoice (blockParameters.irSelection);

    ToneBandGains::set (toneBandGainsOfSlice, ToneBandGains::Control::thickness, blockParameters.thickness);
    ToneBandGains::set (toneBandGainsOfSlice, ToneBandGains::Control::presence, blockParameters.presence);
}

void EqAudioProcessor::followCabinetChoice (int irSelection)
{
    auto& following = cabinetFollowing;

    // A hand-over names what "ir selection" cannot (cabinets 17, 18, "Off",
    // a custom file); it stands while the parameter keeps the value it came
    // with, or, when it came first, until the parameter reaches that value.
    const auto count = handOverCount.load (std::memory_order_acquire);
    if (count != following.handOversSeen)
    {
        following.handOversSeen = count;
        following.handOverStands = true;
        following.valueOfHandOver = irSelectionOfHandOver.load();
        following.waitsForItsValue = irSelection != following.valueOfHandOver;
        if (! following.waitsForItsValue)
            following.irSelectionSeen = irSelection;
        cabinetStage.play (pendingImpulseResponse.takeOver(), irEnabled.load());
    }

    if (irSelection == following.irSelectionSeen)
        return;
    const bool firstLook = following.irSelectionSeen < 0;
    following.irSelectionSeen = irSelection;

    if (following.handOverStands && following.waitsForItsValue && irSelection == following.valueOfHandOver)
    {
        following.waitsForItsValue = false;
        return;
    }

    // Any other change of the parameter, a host's or its automation, selects
    // the factory cabinet it names.
    following.handOverStands = false;
    if (! firstLook)
        cabinetFollowsParameter = true;
    const auto id = irSelection % (factoryImpulseResponseCount + 1) + 1;
    cabinetStage.play (itemResponse (factoryImpulseResponses, id), true);
}

void EqAudioProcessor::publishCrossfade()
{
    // Only the value, which any reader sees at once: telling the host takes
    // locks, and the parameter decides nothing.
    const bool crossfading = ampModelStage.isCrossfading();
    if (parameters.ampSmooth.get() != crossfading)
        static_cast<juce::AudioProcessorParameter&> (parameters.ampSmooth).setValue (crossfading ? 1.0f : 0.0f);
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
