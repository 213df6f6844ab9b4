#include "ResponseFigures.h"

#include <algorithm>
#include <cmath>

namespace cabinet
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double stepsPerOctave = 48.0;

double nextFrequency (double frequencyHz)
{
    return frequencyHz * std::pow (2.0, 1.0 / stepsPerOctave);
}

// Mean power over a sixth of an octave either side of a frequency, on a grid
// of 96 points per octave, in dB.
double thirdOctaveLevelDb (const std::vector<double>& finePowers, double lowestHz, double centreHz)
{
    const double position = 96.0 * std::log2 (centreHz / lowestHz);
    const auto first = static_cast<long> (std::lround (position - 16.0));
    const auto last = static_cast<long> (std::lround (position + 16.0));
    double sum = 0.0;
    int count = 0;
    for (long i = std::max (0L, first); i <= last && i < static_cast<long> (finePowers.size()); ++i, ++count)
        sum += finePowers[static_cast<size_t> (i)];
    return 10.0 * std::log10 (sum / std::max (count, 1) + 1e-30);
}
} // namespace

double thirdOctaveDistanceDb (const ResponseFigures& a, const ResponseFigures& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.thirdOctaveDb.size(); ++i)
        sum += (a.thirdOctaveDb[i] - b.thirdOctaveDb[i]) * (a.thirdOctaveDb[i] - b.thirdOctaveDb[i]);
    return std::sqrt (sum / static_cast<double> (a.thirdOctaveDb.size()));
}

double magnitudeDb (const std::vector<double>& response, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * pi * frequencyHz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
    {
        if (response[n] == 0.0)
            continue;
        re += response[n] * std::cos (w * static_cast<double> (n));
        im -= response[n] * std::sin (w * static_cast<double> (n));
    }
    return 10.0 * std::log10 (re * re + im * im + 1e-30);
}

namespace
{

// Relative powers on a 96-per-octave grid from 15 Hz to 23 kHz. The shape
// figures are read off its third-octave smoothing, so that the narrow
// break-up modes do not stand in for the broad features they sit on.
constexpr double lowestHz = 15.0;

// The mean power over 200 Hz … 4 kHz, in dB.
double inBandLevelDb (const std::vector<double>& response, double sampleRate)
{
    double powerSum = 0.0;
    int points = 0;
    for (double f = 200.0; f <= 4000.0; f = nextFrequency (f), ++points)
        powerSum += std::pow (10.0, magnitudeDb (response, f, sampleRate) / 10.0);
    return 10.0 * std::log10 (powerSum / points);
}

std::vector<double> fineGrid (const std::vector<double>& response, double sampleRate, double inBandDb)
{
    std::vector<double> fine;
    for (int i = 0; lowestHz * std::pow (2.0, i / 96.0) <= 23000.0; ++i)
        fine.push_back (std::pow (10.0, (magnitudeDb (response, lowestHz * std::pow (2.0, i / 96.0), sampleRate) - inBandDb) / 10.0));
    return fine;
}

// The low cut, the resonance, the presence peak, the roll-off and the
// third-octave levels, all off the smoothed grid.
void readShape (const std::vector<double>& fine, ResponseFigures& figures)
{
    auto smoothed = [&] (double f) { return thirdOctaveLevelDb (fine, lowestHz, f); };

    for (double f = 20.0; f < 1000.0; f = nextFrequency (f))
        if (smoothed (f) >= -6.0)
        {
            figures.lowCutHz = f;
            break;
        }

    figures.resonanceDb = -1e9;
    for (double f = 60.0; f <= 250.0; f = nextFrequency (f))
        if (const double level = smoothed (f); level > figures.resonanceDb)
        {
            figures.resonanceDb = level;
            figures.resonanceHz = f;
        }

    figures.presenceDb = -1e9;
    for (double f = 1500.0; f <= 5000.0; f = nextFrequency (f))
        if (const double level = smoothed (f); level > figures.presenceDb)
        {
            figures.presenceDb = level;
            figures.presenceHz = f;
        }

    for (double f = 4000.0; f < 20000.0; f = nextFrequency (f))
        if (smoothed (f) <= -12.0)
        {
            figures.rollOffHz = f;
            break;
        }

    figures.at10kDb = smoothed (10000.0);

    // Third-octave centres 80 Hz … 8 kHz (10^(n/10) Hz, n = 19 … 39).
    for (int n = 19; n <= 39; ++n)
        figures.thirdOctaveDb.push_back (smoothed (std::pow (10.0, n / 10.0)));
}

// Fine structure: every grid point from 1 to 6 kHz against the third-octave
// level around it, as an RMS deviation in dB.
double fineStructureDb (const std::vector<double>& fine)
{
    double squares = 0.0;
    int finePoints = 0;
    for (size_t i = 0; i < fine.size(); ++i)
    {
        const double f = lowestHz * std::pow (2.0, static_cast<double> (i) / 96.0);
        if (f < 1000.0 || f > 6000.0)
            continue;
        const double deviation = 10.0 * std::log10 (fine[i] + 1e-30) - thirdOctaveLevelDb (fine, lowestHz, f);
        squares += deviation * deviation;
        ++finePoints;
    }
    return std::sqrt (squares / std::max (finePoints, 1));
}

// Schroeder backward integration: when all but a millionth of the energy has
// passed, in ms; 0 when never.
double decayMs (const std::vector<double>& response, double sampleRate)
{
    double total = 0.0;
    for (double sample : response)
        total += sample * sample;
    double remaining = total;
    for (size_t n = 0; n < response.size(); ++n)
    {
        remaining -= response[n] * response[n];
        if (remaining <= total * 1e-6)
            return 1000.0 * static_cast<double> (n + 1) / sampleRate;
    }
    return 0.0;
}

} // namespace

ResponseFigures measureResponse (const std::vector<double>& response, double sampleRate)
{
    ResponseFigures figures;
    figures.inBandDb = inBandLevelDb (response, sampleRate);

    const auto fine = fineGrid (response, sampleRate, figures.inBandDb);
    readShape (fine, figures);
    figures.fineStructureDb = fineStructureDb (fine);
    figures.decayMs = decayMs (response, sampleRate);

    for (double sample : response)
        figures.peak = std::max (figures.peak, std::abs (sample));

    return figures;
}

} // namespace cabinet
