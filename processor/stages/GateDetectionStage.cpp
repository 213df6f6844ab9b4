#include "processor/stages/GateDetectionStage.h"

namespace
{
// Of the gate's 0.1 dB steps, -100 and -99.9 (whose float lies just below -99.9) leave it off.
constexpr double gateOffBelowDb = -99.9;
// The gate was voiced at this rate and always runs with it, whatever the host's.
constexpr double gateSampleRate = 48000.0;

dsp::noise_gate::GateSettings gateSettings (float thresholdDb)
{
    dsp::noise_gate::GateSettings settings;
    settings.time = 0.01;
    settings.thresholdDb = thresholdDb;
    settings.ratio = 0.1;
    settings.openTime = 0.005;
    settings.holdTime = 0.0;
    settings.closeTime = 0.01;
    return settings;
}
} // namespace

void GateDetectionStage::attachGain (dsp::noise_gate::Gain& gain)
{
    gateTrigger.attachGain (&gain);
}

void GateDetectionStage::prepare (double, int maxBlockSize)
{
    // The audio thread must not size this on its first blocks.
    gateTrigger.reserveFrames (1, (size_t) maxBlockSize);
}

void GateDetectionStage::process (AudioSlice& slice)
{
    slice.gateOn = (double) slice.parameters.noiseGateDb >= gateOffBelowDb;
    slice.modelInput = slice.monoInput;
    if (! slice.gateOn)
        return;

    gateTrigger.applySettings (gateSettings (slice.parameters.noiseGateDb));
    gateTrigger.setRate (gateSampleRate);
    double* triggerInputs[1] = { slice.monoInput };
    slice.modelInput = gateTrigger.processFrames (triggerInputs, 1, (size_t) slice.numFrames)[0];
}
