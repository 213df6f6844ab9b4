#pragma once

#include "neural/DSP.h"

#include <vector>

namespace ampdesign
{

constexpr double measureRate = 48000.0;

// Fixed test signals at 48000 Hz.
// A sine of 48000 / 220 Hz (about 218 Hz, a whole number of samples per period)
// at the given peak level, long enough to settle and then hold 40 periods.
std::vector<double> testSine(double peakDb);
// Six decaying plucked notes (E2 … E4), each 0.5 s, peak -6 dBFS: the signal
// the loudness is measured on.
std::vector<double> testPlucks();

// Runs a signal through a model in blocks of 512 frames.
std::vector<double> render(neural::DSP& model, const std::vector<double>& input);

// Total harmonic distortion (harmonics 2 … 90 against the fundamental) of a
// rendered testSine(), in percent, over its settled part.
double sineThdPercent(const std::vector<double>& output);
// RMS of the settled part of a rendered testSine(), in dBFS.
double sineLevelDb(const std::vector<double>& output);
// RMS of a whole signal in dBFS: the loudness figure of a rendered testPlucks().
double rmsDb(const std::vector<double>& signal);

} // namespace ampdesign
