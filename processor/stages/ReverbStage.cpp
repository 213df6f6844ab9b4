#include "processor/stages/ReverbStage.h"

#include "processor/SignalChainConstants.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

ReverbStage::ReverbStage (dsp::ReverbAllocator allocate)
    : reverbState (dsp::reverbCreate (SignalChainConstants::reverbWidth,
                                      SignalChainConstants::reverbInitialWet,
                                      SignalChainConstants::reverbDamping,
                                      SignalChainConstants::reverbRoomSize,
                                      allocate))
{
    // Inside a host, ending the process would take the whole session with it.
    if (reverbState == nullptr)
        juce::Logger::writeToLog ("Error: The reverb could not allocate its memory and passes the signal dry");

    for (auto& ring : reverbRings)
        ring.reset (new float[(size_t) reverbRingSize]());
    wetLevels.reset (new float[(size_t) SignalChainConstants::maxBlockSize]());
}

void ReverbStage::prepare (double sampleRate, int)
{
    // 35 ms behind the write position; above about 234 kHz that no longer fits
    // the rings, and the longest delay they hold is used instead.
    reverbReadIndex = 0;
    reverbWriteIndex = std::min ((int) (sampleRate * SignalChainConstants::reverbPreDelaySeconds), reverbRingSize - 1);
    wetSmoother.reset ((int) std::floor (sampleRate * SignalChainConstants::reverbRampSeconds));
    // Once the wet level is 0, what is between the read and the write
    // position still plays, and the wet high-pass rings down.
    drainFrames = reverbWriteIndex + (int) (sampleRate * SignalChainConstants::reverbRampSeconds);
    startsAtTarget = true;
}

namespace
{
float wetLevelOf (float reverb)
{
    return (float) (reverb * SignalChainConstants::reverbWetScale / SignalChainConstants::reverbWetDivisor);
}

// Where the tail starts when the input stops, relative to the level it was
// played at: the rings grow with the square of the wet level, and played
// chords start their tails about 12 dB below that square. 6 dB more is kept
// in hand for other playing, and a tail never starts above what was played.
constexpr double tailStartBelowWetSquaredDb = 6.0;
constexpr double tailFallDb = 60.0;
} // namespace

double ReverbStage::tailSeconds (float reverb)
{
    const auto wet = wetLevelOf (reverb);
    if (! (wet > 0.0f))
        return 0.0;

    const auto startDb = std::min (0.0, 40.0 * std::log10 ((double) wet) - tailStartBelowWetSquaredDb);
    // The chain runs at its own rate whatever the host's.
    const auto decaySamples = dsp::reverbDecaySamples (SignalChainConstants::reverbRoomSize, tailFallDb + startDb);
    return SignalChainConstants::reverbPreDelaySeconds + decaySamples / SignalChainConstants::chainSampleRate;
}

void ReverbStage::process (AudioSlice& slice)
{
    if (reverbState == nullptr)
        return;

    const auto target = wetLevelOf (slice.parameters.reverb);
    const auto first = startsAtTarget;
    startsAtTarget = false;
    if (first)
        wetSmoother.setCurrentAndTargetValue (target > 0.0f ? target : 0.0f);
    else
        wetSmoother.setTargetValue (target > 0.0f ? target : 0.0f);
    if (! running)
    {
        reverbState->wet = wetSmoother.getCurrentValue();
        if (! wetSmoother.isSmoothing() && ! (first && wetSmoother.getCurrentValue() > 0.0f))
            return;
        // From the empty state it was left in: nothing played earlier returns.
        running = true;
    }

    // In mono channel 0 stands for both sides, and only the left ring returns.
    auto* const* channels = slice.channels;
    const auto stereo = slice.numChannels == 2;
    float* const rings[2] = { reverbRings[0].get(), reverbRings[1].get() };
    float* const right = stereo ? channels[1] : channels[0];
    const auto mode = stereo ? 2 : 1;
    if (wetSmoother.isSmoothing())
    {
        for (int frame = 0; frame < slice.numFrames; ++frame)
            wetLevels[(size_t) frame] = wetSmoother.getNextValue();
        dsp::reverbProcessRamped (reverbState.get(), channels[0], right, rings[0], rings[1], &reverbWriteIndex,
                                  slice.numFrames, mode, wetLevels.get());
    }
    else
    {
        reverbState->wet = wetSmoother.getCurrentValue();
        dsp::reverbProcess (reverbState.get(), channels[0], right, rings[0], rings[1], &reverbWriteIndex,
                            slice.numFrames, mode);
    }

    for (int frame = 0; frame < slice.numFrames; ++frame)
    {
        for (int channel = 0; channel < slice.numChannels; ++channel)
            channels[channel][frame] += rings[channel][reverbReadIndex];
        reverbReadIndex = reverbReadIndex + 1 < reverbRingSize ? reverbReadIndex + 1 : 0;
    }

    // Off, and its tail played out: the reverb stops and forgets, so that
    // turning it on again later starts from silence.
    if (wetSmoother.isSmoothing() || wetSmoother.getCurrentValue() > 0.0f)
    {
        framesSinceSilent = 0;
        return;
    }
    framesSinceSilent += slice.numFrames;
    if (framesSinceSilent < drainFrames)
        return;
    dsp::reverbClear (reverbState.get());
    for (auto& ring : reverbRings)
        std::fill (ring.get(), ring.get() + reverbRingSize, 0.0f);
    framesSinceSilent = 0;
    running = false;
}
