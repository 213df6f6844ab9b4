#include "ResponseFigures.h"

#include <algorithm>
#include <cmath>

namespace cabinet
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double stepsPerOctave = 48.0;

double nextFrequency(double frequencyHz)
{
    return frequencyHz * std::pow(2.0, 1.0 / stepsPerOctave);
}
} // namespace

double magnitudeDb(const std::vector<double>& response, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * pi * frequencyHz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
    {
        if (response[n] == 0.0)
            continue;
        re += response[n] * std::cos(w * static_cast<double>(n));
        im -= response[n] * std::sin(w * static_cast<double>(n));
    }
    return 10.0 * std::log10(re * re + im * im + 1e-30);
}

ResponseFigures measureResponse(const std::vector<double>& response, double sampleRate)
{
    ResponseFigures figures;

    double powerSum = 0.0;
    int points = 0;
    for (double f = 200.0; f <= 4000.0; f = nextFrequency(f), ++points)
        powerSum += std::pow(10.0, magnitudeDb(response, f, sampleRate) / 10.0);
    figures.inBandDb = 10.0 * std::log10(powerSum / points);
    auto relative = [&](double f) { return magnitudeDb(response, f, sampleRate) - figures.inBandDb; };

    for (double f = 20.0; f < 1000.0; f = nextFrequency(f))
        if (relative(f) >= -6.0)
        {
            figures.lowCutHz = f;
            break;
        }

    figures.resonanceDb = -1e9;
    for (double f = 60.0; f <= 250.0; f = nextFrequency(f))
        if (const double level = relative(f); level > figures.resonanceDb)
        {
            figures.resonanceDb = level;
            figures.resonanceHz = f;
        }

    figures.presenceDb = -1e9;
    for (double f = 1500.0; f <= 5000.0; f = nextFrequency(f))
        if (const double level = relative(f); level > figures.presenceDb)
        {
            figures.presenceDb = level;
            figures.presenceHz = f;
        }

    for (double f = 4000.0; f < sampleRate / 2.0; f = nextFrequency(f))
        if (relative(f) <= -12.0)
        {
            figures.rollOffHz = f;
            break;
        }

    figures.at10kDb = relative(10000.0);

    // Schroeder backward integration.
    double total = 0.0;
    for (double sample : response)
        total += sample * sample;
    double remaining = total;
    for (size_t n = 0; n < response.size(); ++n)
    {
        remaining -= response[n] * response[n];
        if (remaining <= total * 1e-6)
        {
            figures.decayMs = 1000.0 * static_cast<double>(n + 1) / sampleRate;
            break;
        }
    }

    for (double sample : response)
        figures.peak = std::max(figures.peak, std::abs(sample));
    return figures;
}

} // namespace cabinet
