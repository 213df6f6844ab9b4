#include "processor/stages/GateDetectionStage.h"

#include "processor/SignalChainConstants.h"

namespace
{
dsp::noise_gate::GateSettings gateSettings (float thresholdDb)
{
    dsp::noise_gate::GateSettings settings;
    settings.time = SignalChainConstants::gateTimeSeconds;
    settings.thresholdDb = thresholdDb;
    settings.ratio = SignalChainConstants::gateRatio;
    settings.openTime = SignalChainConstants::gateOpenSeconds;
    settings.holdTime = SignalChainConstants::gateHoldSeconds;
    settings.closeTime = SignalChainConstants::gateCloseSeconds;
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
    slice.gateOn = (double) slice.parameters.noiseGateDb >= SignalChainConstants::gateOffBelowDb;
    slice.modelInput = slice.monoInput;
    if (! slice.gateOn)
        return;

    gateTrigger.applySettings (gateSettings (slice.parameters.noiseGateDb));
    gateTrigger.setRate (SignalChainConstants::gateSampleRate);
    double* triggerInputs[1] = { slice.monoInput };
    slice.modelInput = gateTrigger.processFrames (triggerInputs, 1, (size_t) slice.numFrames)[0];
}
