/*
 * Multiplies every host channel by the ramped input gain, then writes their mono mix into block A
 * and feeds its sum of squares to the input meter. The first slice after prepare() jumps straight
 * to the target gain.
 */
#include "processor/stages/InputStage.h"

#include "processor/SignalChainConstants.h"

#include <cmath>

InputStage::InputStage (std::atomic<float>& inputLevelDb) : inputMeter (inputLevelDb) {}

void InputStage::prepare (double sampleRate, int)
{
    inputGainSmoother.reset ((int) std::floor (sampleRate * SignalChainConstants::gainRampSeconds));
    inputMeter.prepare (sampleRate);
    startsAtTarget = true;
}

void InputStage::process (AudioSlice& slice)
{
    auto* const* channels = slice.channels;
    const auto numChannels = slice.numChannels;
    const auto numFrames = slice.numFrames;

    // One ramp step per frame, the same for every channel, so that the ramp
    // lasts what it says whatever the channel count or the block size.
    const auto target = (float) std::pow (10.0, (double) (slice.parameters.inputGainDb / SignalChainConstants::inputGainDbPerDecade));
    if (startsAtTarget)
        inputGainSmoother.setCurrentAndTargetValue (target);
    else
        inputGainSmoother.setTargetValue (target);
    startsAtTarget = false;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto gain = inputGainSmoother.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][frame] *= gain;
    }

    double inputSquares = 0.0;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        // Taken after the gain. One channel is used as is; otherwise the first two are averaged,
        // for example 0.4 and 0.2 give 0.3. Any further channels are left out of the mix.
        const auto mono = numChannels == 1 ? channels[0][frame] : (channels[0][frame] + channels[1][frame]) * 0.5f;
        slice.monoInput[frame] = mono;
        inputSquares += (double) mono * (double) mono;
    }
    // The meter sees block A, not the separate channels.
    inputMeter.update (inputSquares, numFrames);
}
