#pragma once

#include <vector>

namespace cabinet
{

// What the README table says about one impulse response, measured from its
// samples at 48000 Hz. Levels are relative to the mean power gain over
// 200 Hz … 4 kHz (the "in-band" level).
struct ResponseFigures
{
    double inBandDb = 0.0; // the in-band level itself, absolute
    double lowCutHz = 0.0; // lowest frequency where the response reaches −6 dB
    double resonanceHz = 0.0; // highest point between 60 and 250 Hz
    double resonanceDb = 0.0;
    double presenceHz = 0.0; // highest point between 1.5 and 5 kHz
    double presenceDb = 0.0;
    double rollOffHz = 0.0; // first frequency above 4 kHz at −12 dB
    double at10kDb = 0.0; // level at 10 kHz
    double decayMs = 0.0; // energy decay curve down by 60 dB
    double peak = 0.0; // largest absolute sample
    double fineStructureDb = 0.0; // RMS of the response about its third-octave smoothing, 1 … 6 kHz
    std::vector<double> thirdOctaveDb; // third-octave band levels, 80 Hz … 8 kHz (21 bands)
};

// RMS over the third-octave bands of the difference of two responses' band
// levels (each relative to its own in-band level), in dB.
double thirdOctaveDistanceDb (const ResponseFigures& a, const ResponseFigures& b);

double magnitudeDb (const std::vector<double>& response, double frequencyHz, double sampleRate);

ResponseFigures measureResponse (const std::vector<double>& response, double sampleRate);

} // namespace cabinet
