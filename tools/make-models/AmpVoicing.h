#pragma once

#include <string>

namespace ampdesign
{

// The figures that voice one designed amplifier. Drives are in dB and run
// evenly in dB from the gain knob's 1.0 to its 10.0.
struct AmpVoicing
{
    int amp = 1;
    std::string description;
    double bassCut[2] = { 0.0, 0.0 }; // share of the lows taken off before the first stage, gain 1.0 and 10.0
    int bassCutLayers = 5; // the lows are a triangular low-pass over this many layers (5: -6 dB near 650 Hz)
    int inputSmoothing = 1; // smoothing passes ahead of the first stage (the Miller capacitance)
    double stage1DriveDb[2] = { 0.0, 0.0 };
    double stage1Bias = 0.0; // asymmetry of the first stage: even harmonics
    double stage2DriveDb[2] = { 0.0, 0.0 };
    double stage2Bias = 0.0;
    int trebleSmoothing = 2; // smoothing passes on the treble band between the stages (2 or 3)
    double lateSmoothing[2] = { 1.0, 1.0 }; // strength of the input's passes after the first and the treble
        // band's after the second, gain 1.0 and 10.0 (0 none, 1 full)
    double bassLevel = 1.0; // tone stack: lows, mids, highs into the power stage
    double midLevel = 1.0;
    double trebleLevel = 1.0;
    double powerDrive = 1.0;
    double powerBias = 0.0;
    double loudnessDb[2] = { -14.0, -14.0 }; // output loudness aimed at, at gain 1.0 and 10.0
};

const AmpVoicing& amp1Voicing();
const AmpVoicing& amp2Voicing();

} // namespace ampdesign
