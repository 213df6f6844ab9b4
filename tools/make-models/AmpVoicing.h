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
    double bassCut = 0.0;          // share of the lows (below ~600 Hz) taken off before the first stage
    double stage1DriveDb[2] = {0.0, 0.0};
    double stage1Bias = 0.0;       // asymmetry of the first stage: even harmonics
    double stage2DriveDb[2] = {0.0, 0.0};
    double stage2Bias = 0.0;
    int trebleSmoothing = 2;       // smoothing passes on the treble band after the preamp (2 or 3)
    double bassLevel = 1.0;        // tone stack: lows, mids, highs into the power stage
    double midLevel = 1.0;
    double trebleLevel = 1.0;
    double powerDrive = 1.0;
    double powerBias = 0.0;
    double loudnessDb[2] = {-14.0, -14.0}; // output loudness aimed at, at gain 1.0 and 10.0
};

const AmpVoicing& amp1Voicing();
const AmpVoicing& amp2Voicing();

} // namespace ampdesign
