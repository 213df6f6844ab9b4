#pragma once

#include <string>
#include <vector>

namespace ampdesign
{

constexpr double aliasingLevelsDb[3] = { -12.0, -6.0, 0.0 };
constexpr double aliasingFrequenciesHz[2] = { 659.0, 1318.0 };

// The measured figures of one factory model.
struct ModelFigures
{
    std::string fileName;
    double thdPercent[3] = { 0.0, 0.0, 0.0 }; // sine at -30, -18 and -6 dBFS peak
    double sineLevelDb = 0.0; // output RMS for the -18 dBFS sine
    double loudnessDb = 0.0; // output RMS for the plucked notes, as in the metadata
    // Off-harmonic energy, sines of 659 and 1318 Hz at each of aliasingLevelsDb.
    double aliasingDb[3][2] = { { 0.0, 0.0 }, { 0.0, 0.0 }, { 0.0, 0.0 } };
    double smallSignalSpreadDb = 0.0; // small-signal response, 100 Hz … 2 kHz, highest minus lowest
    int clickPeakSample = 0; // where the linearised impulse response is largest
    double groupDelaySamples = 0.0; // of the linearised response at 1 kHz
    double strumOffset = 0.0; // output mean over the test strum, full scale 1
};

// assets/models/README.md: what the models are, how they were made, the table.
std::string modelsReadme (const std::vector<ModelFigures>& table);

} // namespace ampdesign
