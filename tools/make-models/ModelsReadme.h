#pragma once

#include <string>
#include <vector>

namespace ampdesign
{

// The measured figures of one factory model.
struct ModelFigures
{
    std::string fileName;
    double thdPercent[3] = { 0.0, 0.0, 0.0 }; // sine at -30, -18 and -6 dBFS peak
    double sineLevelDb = 0.0; // output RMS for the -18 dBFS sine
    double loudnessDb = 0.0; // output RMS for the plucked notes, as in the metadata
    double aliasingDb[2] = { 0.0, 0.0 }; // off-harmonic energy, -12 dBFS sines at 659 and 1318 Hz
    double smallSignalSpreadDb = 0.0; // small-signal response, 100 Hz … 2 kHz, highest minus lowest
};

// assets/models/README.md: what the models are, how they were made, the table.
std::string modelsReadme (const std::vector<ModelFigures>& table);

} // namespace ampdesign
