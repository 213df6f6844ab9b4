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
}

void ReverbStage::prepare (double sampleRate, int)
{
    // 35 ms behind the write position; above about 234 kHz that no longer fits
    // the rings, and the longest delay they hold is used instead.
    reverbReadIndex = 0;
    reverbWriteIndex = std::min ((int) (sampleRate * SignalChainConstants::reverbPreDelaySeconds), reverbRingSize - 1);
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

    const auto wetLevel = wetLevelOf (slice.parameters.reverb);
    reverbState->wet = wetLevel;
    if (! (wetLevel > 0.0f))
        return;

    // In mono channel 0 stands for both sides, and only the left ring returns.
    auto* const* channels = slice.channels;
    const auto stereo = slice.numChannels == 2;
    float* const rings[2] = { reverbRings[0].get(), reverbRings[1].get() };
    dsp::reverbProcess (reverbState.get(),
                        channels[0],
                        stereo ? channels[1] : channels[0],
                        rings[0],
                        rings[1],
                        &reverbWriteIndex,
                        slice.numFrames,
                        stereo ? 2 : 1);

    for (int frame = 0; frame < slice.numFrames; ++frame)
    {
        for (int channel = 0; channel < slice.numChannels; ++channel)
            channels[channel][frame] += rings[channel][reverbReadIndex];
        reverbReadIndex = reverbReadIndex + 1 < reverbRingSize ? reverbReadIndex + 1 : 0;
    }
}
