#pragma once

#include <string>

namespace ampdesign
{

// The figures that voice one designed amplifier. Pairs hold the values at
// the gain knob's 1.0 and 10.0 (triples also at 5.5); drives run evenly in dB
// between them, frequencies evenly in octaves, everything else linearly.
struct AmpVoicing
{
    int amp = 1;
    std::string description;
    double bassCut[2] = { 0.0, 0.0 }; // share of the lows taken off before the first stage
    double bassCutHz = 330.0; // corner of the bass cut, a second-order shelf
    double inputTrebleCutHz[2] = { 9000.0, 2000.0 }; // first order, ahead of the first stage (the Miller capacitance)
    double stage1DriveDb[3] = { 0.0, 0.0, 0.0 };
    double stage1Bias = 0.0; // asymmetry of the first stage: even harmonics
    double interstageSmoothing[2] = { 3.0, 7.0 }; // order of the binomial smoother between the stages
    double stage2DriveDb[2] = { 0.0, 0.0 };
    double stage2Bias = 0.0;
    // The tone stack after the second stage: a peak (or a dip) in the mids
    // and a first-order shelf in the treble.
    double midDb = 0.0, midHz = 1000.0, midQuality = 0.7;
    double trebleDb = 0.0, trebleHz = 3000.0;
    double outputTrebleCutHz[2] = { 10000.0, 6000.0 }; // -3 dB of the output's second-order treble roll-off
    double outputLowCutHz = 35.0; // the output transformer's low cut, -3 dB
    double loudnessDb[2] = { -14.0, -14.0 }; // output loudness aimed at, at gain 1.0 and 10.0
};

const AmpVoicing& amp1Voicing();
const AmpVoicing& amp2Voicing();

} // namespace ampdesign
