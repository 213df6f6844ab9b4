#pragma once

#include "dsp/noise_gate/Trigger.h"
#include "processor/stages/AudioSlice.h"

// The noise gate's detector on block A: decides whether the gate runs in this
// slice and what the model reads. Its gain reduction is applied later, after
// the model, by the GateGainStage attached to it. Audio thread, after
// prepare().
class GateDetectionStage
{
public:
    // The gain stage must outlive this one.
    void attachGain (dsp::noise_gate::Gain& gain);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

private:
    dsp::noise_gate::Trigger gateTrigger;
    bool gateOn = false; // in the last slice
    // A gate on from the first slice is not switched on: it starts as built.
    bool ranBefore = false;
    // The detector's smoothed power, followed while the gate is off; kept
    // finite for any finite input (+30 dB at most).
    double levelPowerWhileOff = 0.0;
    static constexpr double levelPowerCeiling = 1000.0;
};
