#pragma once

namespace dsp::noise_gate
{

// The noise gate's settings. Times are in seconds; levels in dB of smoothed
// mean power. The gate applies -ratio * (distance below the threshold)^2 dB.
struct GateSettings
{
    double time = 0.05; // half-life of the level detector's power smoothing
    double thresholdDb = -60.0;
    double ratio = 1.5; // dB of reduction per squared dB below the threshold
    double openTime = 0.002; // to open across the whole reduction span
    double holdTime = 0.05; // open time kept after the level falls below the threshold
    double closeTime = 0.05; // to close across the whole reduction span
};

} // namespace dsp::noise_gate
