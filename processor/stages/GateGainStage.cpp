/*
 * Sends block B, the model's output, as floats to every host channel. The gate's Gain runs on it
 * first, only when slice.gateOn is set.
 */
#include "processor/stages/GateGainStage.h"

GateGainStage::GateGainStage (GateDetectionStage& detection)
{
    detection.attachGain (gateGain);
}

void GateGainStage::prepare (double, int maxBlockSize)
{
    // The audio thread must not size this on its first blocks.
    gateGain.reserveFrames (1, (size_t) maxBlockSize);
}

void GateGainStage::process (AudioSlice& slice)
{
    const double* gatedOutput = slice.modelOutput;
    // Runs in just the slices where the detection ran its trigger.
    if (slice.gateOn)
    {
        double* gainInputs[1] = { slice.modelOutput };
        gatedOutput = gateGain.processFrames (gainInputs, 1, (size_t) slice.numFrames)[0];
    }
    for (int channel = 0; channel < slice.numChannels; ++channel)
        for (int frame = 0; frame < slice.numFrames; ++frame)
            slice.channels[channel][frame] = (float) gatedOutput[frame];
}
