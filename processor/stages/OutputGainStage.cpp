#include "processor/stages/OutputGainStage.h"

#include <cmath>

void OutputGainStage::prepare (double sampleRate, int)
{
    outputGainSmoother.reset ((int) std::floor (sampleRate * 0.2f));
}

void OutputGainStage::process (AudioSlice& slice)
{
    outputGainSmoother.setTargetValue ((float) std::pow (10.0, (double) ((slice.parameters.outputGainDb - 3.5f) / 20.0f)));
    for (int channel = 0; channel < slice.numChannels; ++channel)
        for (int frame = 0; frame < slice.numFrames; ++frame)
            slice.channels[channel][frame] *= outputGainSmoother.getNextValue();
}
