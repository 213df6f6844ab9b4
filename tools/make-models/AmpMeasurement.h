#pragma once

#include "neural/DSP.h"

#include <string>
#include <vector>

namespace ampdesign
{

constexpr double measureRate = 48000.0;

// Fixed test signals at 48000 Hz.
// A sine of 48000 / 220 Hz (about 218 Hz, a whole number of samples per period)
// at the given peak level, long enough to settle and then hold 40 periods.
std::vector<double> testSine (double peakDb);
// Six decaying plucked notes (E2 … E4), each 0.5 s, peak -6 dBFS: the signal
// the loudness is measured on.
std::vector<double> testPlucks();
// Decaying plucked notes of the given pitches, 0.5 s each, peak -6 dBFS.
std::vector<double> pluckedNotes (const std::vector<double>& notesHz);

// Runs a signal through a model in blocks of 512 frames.
std::vector<double> render (neural::DSP& model, const std::vector<double>& input);

// Total harmonic distortion (harmonics 2 … 90 against the fundamental) of a
// rendered testSine(), in percent, over its settled part.
double sineThdPercent (const std::vector<double>& output);
// RMS of the settled part of a rendered testSine(), in dBFS.
double sineLevelDb (const std::vector<double>& output);
// RMS of a whole signal in dBFS: the loudness figure of a rendered testPlucks().
double rmsDb (const std::vector<double>& signal);

// Aliasing: a sine of frequencyHz at peakDb dBFS through a fresh model; the
// energy off its harmonic series (everything but DC and the harmonics below
// 24 kHz, each with the window's main lobe) against the harmonic energy, in dB.
double aliasingDb (neural::DSP& model, double frequencyHz, double peakDb);

// An open E major chord strummed downwards, 15 ms from string to string, each
// string a decaying pluck, 1 s in all, peak -6 dBFS.
std::vector<double> testStrum();
// The mean of a signal: the DC offset of a rendered testStrum().
double meanOf (const std::vector<double>& signal);

// The impulse response of a model file's network linearised about its rest:
// the difference of its responses to impulses of +0.002 and -0.002 (fresh
// models, so the rest level and the even-order distortion cancel), per unit
// of impulse, 8192 samples.
std::vector<double> linearisedImpulseResponse (const std::string& modelText);
// The sample at which a response is largest in magnitude: a click's delay.
int peakSample (const std::vector<double>& response);
// The group delay of a response at frequencyHz, in samples.
double groupDelaySamples (const std::vector<double>& response, double frequencyHz);

// The small-signal frequency response of a model file's network (its
// linearised impulse response) as a gain in dB at each of the given frequencies.
std::vector<double> smallSignalResponseDb (const std::string& modelText, const std::vector<double>& frequenciesHz);

// Highest minus lowest point of the small-signal response over 100 Hz … 2 kHz
// (twelfth-octave points), in dB.
double smallSignalSpreadDb (const std::string& modelText);

} // namespace ampdesign
