/*
 * Multiplies every channel by the output gain less outputGainOffsetDb as a linear factor. The
 * factor ramps over gainRampSeconds, and the first slice after prepare() starts at the target.
 */
#include "processor/stages/OutputGainStage.h"

#include "processor/SignalChainConstants.h"

#include <cmath>

void OutputGainStage::prepare (double sampleRate, int)
{
    outputGainSmoother.reset ((int) std::floor (sampleRate * SignalChainConstants::gainRampSeconds));
    startsAtTarget = true;
}

void OutputGainStage::process (AudioSlice& slice)
{
    // Example: a setting equal to outputGainOffsetDb gives a factor of 1.
    const auto target = (float) std::pow (10.0, (double) ((slice.parameters.outputGainDb - SignalChainConstants::outputGainOffsetDb) / SignalChainConstants::outputGainDbPerDecade));
    if (startsAtTarget)
        outputGainSmoother.setCurrentAndTargetValue (target);
    else
        outputGainSmoother.setTargetValue (target);
    startsAtTarget = false;
    // One ramp step per frame for every channel.
    for (int frame = 0; frame < slice.numFrames; ++frame)
    {
        const auto gain = outputGainSmoother.getNextValue();
        for (int channel = 0; channel < slice.numChannels; ++channel)
            slice.channels[channel][frame] *= gain;
    }
}
