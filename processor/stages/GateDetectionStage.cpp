/*
 * Reads block A, the mono input, and decides from "noise gate" against gateOffBelowDb whether the
 * gate runs in this slice, setting slice.gateOn and slice.modelInput. While the gate is off, the
 * model reads block A unchanged and the stage tracks a smoothed power of it. On the first slice
 * after an off slice, the trigger starts from that power. While the gate is on, the trigger runs
 * on block A with settings rebuilt each slice, and its output is what the model reads.
 */
#include "processor/stages/GateDetectionStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>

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
    // True only if a slice ran before and had the gate off; the first slice never counts as a
    // switch.
    const bool switchedOn = ! gateOn && ranBefore;
    ranBefore = true;
    // A setting exactly at gateOffBelowDb counts as on.
    gateOn = (double) slice.parameters.noiseGateDb >= SignalChainConstants::gateOffBelowDb;
    slice.gateOn = gateOn;
    // By default the model reads block A itself; only a running gate replaces it.
    slice.modelInput = slice.monoInput;
    const auto settings = gateSettings (slice.parameters.noiseGateDb);
    if (! gateOn)
    {
        // The level the detector would have, kept while the gate is off, so
        // that switching it on starts it at the level of what plays.
        const auto factor = dsp::noise_gate::Trigger::smoothingFactor (settings, SignalChainConstants::gateSampleRate);
        for (int frame = 0; frame < slice.numFrames; ++frame)
        {
            const auto x = slice.monoInput[frame];
            // One-pole smoothing of the squared input: with factor 0.9, a level of 0 and x = 1,
            // the level becomes 0.1.
            levelPowerWhileOff = (1.0 - factor) * (x * x) + factor * levelPowerWhileOff;
        }
        levelPowerWhileOff = std::min (levelPowerWhileOff, levelPowerCeiling);
        return;
    }

    // Only when the gate goes from off to on, before the trigger runs.
    if (switchedOn)
        gateTrigger.startOpen (levelPowerWhileOff);
    gateTrigger.applySettings (settings);
    gateTrigger.setRate (SignalChainConstants::gateSampleRate);
    double* triggerInputs[1] = { slice.monoInput };
    slice.modelInput = gateTrigger.processFrames (triggerInputs, 1, (size_t) slice.numFrames)[0];
}
