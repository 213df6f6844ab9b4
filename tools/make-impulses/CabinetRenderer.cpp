#include "CabinetRenderer.h"

#include "Biquad.h"

#include <cmath>
#include <cstdint>

namespace cabinet
{

namespace
{

// splitmix64: tiny, and unlike the standard distributions its output is fixed.
class SeededRandom
{
public:
    explicit SeededRandom (uint64_t seed) : state (seed) {}

    double uniform (double low, double high)
    {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return low + (high - low) * static_cast<double> (z >> 11) / 9007199254740992.0;
    }

private:
    uint64_t state;
};

// Butterworth Q values of the two sections of a 4th-order filter.
constexpr double butterworthQ1 = 0.54119610;
constexpr double butterworthQ2 = 1.30656296;

// The response of one loudspeaker as the microphone hears it.
std::vector<Biquad> speakerChain (const CabinetVoicing& v, SeededRandom& random)
{
    std::vector<Biquad> chain;
    chain.push_back (Biquad::highPass (v.lowCutHz, butterworthQ1, renderRate));
    chain.push_back (Biquad::highPass (v.lowCutHz, butterworthQ2, renderRate));
    chain.push_back (Biquad::peaking (v.resonanceHz, v.resonanceQ, v.resonanceDb, renderRate));
    chain.push_back (Biquad::peaking (v.lowMidHz, v.lowMidQ, v.lowMidDb, renderRate));
    chain.push_back (Biquad::peaking (v.presenceHz, v.presenceQ, v.presenceDb, renderRate));
    // Cone break-up: the cone stops moving as one piece above about 1 kHz and
    // rings in many narrow modes, peaks and dips of several dB. One mode in each
    // sixth of an octave from 1 to 7 kHz, placed and sized by the generator.
    for (int i = 0; i < 17; ++i)
    {
        const double frequency = 1000.0 * std::pow (2.0, (i + random.uniform (0.0, 1.0)) / 6.0);
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        const double gainDb = sign * random.uniform (v.breakUpDb * 0.5, v.breakUpDb);
        const double q = random.uniform (8.0, 16.0);
        chain.push_back (Biquad::peaking (frequency, q, gainDb, renderRate));
    }
    chain.push_back (Biquad::lowPass (v.rollOffHz, butterworthQ1, renderRate));
    chain.push_back (Biquad::lowPass (v.rollOffHz, butterworthQ2, renderRate));
    chain.push_back (Biquad::lowPass (v.rollOffHz * 1.6, 0.70710678, renderRate));
    return chain;
}

std::vector<double> impulseThrough (std::vector<Biquad> chain, int sampleCount)
{
    std::vector<double> out (static_cast<size_t> (sampleCount));
    for (int i = 0; i < sampleCount; ++i)
    {
        double sample = i == 0 ? 1.0 : 0.0;
        for (auto& section : chain)
            sample = section.process (sample);
        out[static_cast<size_t> (i)] = sample;
    }
    return out;
}

void addDelayed (std::vector<double>& target, const std::vector<double>& source, int delay, double gain)
{
    for (size_t i = static_cast<size_t> (delay); i < target.size(); ++i)
        target[i] += gain * source[i - static_cast<size_t> (delay)];
}

// Low-passes a copy of the response: sound reaching the microphone off axis or
// around the cabinet loses its top.
std::vector<double> darkened (const std::vector<double>& response, double cornerHz)
{
    Biquad first = Biquad::lowPass (cornerHz, 0.70710678, renderRate);
    Biquad second = Biquad::lowPass (cornerHz, 0.70710678, renderRate);
    std::vector<double> out (response.size());
    for (size_t i = 0; i < response.size(); ++i)
        out[i] = second.process (first.process (response[i]));
    return out;
}

} // namespace

std::vector<double> renderCabinet (const CabinetVoicing& v)
{
    SeededRandom random (v.seed);
    std::vector<double> response = impulseThrough (speakerChain (v, random), v.sampleCount);

    // The other speakers of the cabinet: farther from the microphone, later,
    // quieter and darker; they add the shallow comb of a multi-speaker cabinet.
    for (int speaker = 1; speaker < v.speakers; ++speaker)
    {
        const auto other = impulseThrough (speakerChain (v, random), v.sampleCount);
        const int delay = static_cast<int> (std::lround (random.uniform (18.0, 45.0)));
        addDelayed (response, darkened (other, 3000.0), delay, 0.14);
    }

    // Open backs: the back wave, inverted, reaches the microphone around the
    // cabinet, then once more off the floor.
    if (v.openBack)
    {
        const auto back = darkened (response, 1500.0);
        const int delay = static_cast<int> (std::lround (v.reflectionMs * renderRate / 1000.0));
        addDelayed (response, back, delay, -v.reflectionGain);
        addDelayed (response, back, 2 * delay + 37, 0.4 * v.reflectionGain);
    }

    // The response has decayed by more than 80 dB at 4000 samples; a raised
    // cosine from there to 6000 ends it at exact zeros, so no tiny denormal
    // values reach the convolver's taps.
    constexpr int fadeStart = 4000, fadeEnd = 6000;
    for (size_t i = 0; i < response.size(); ++i)
    {
        const int n = static_cast<int> (i);
        if (n >= fadeEnd)
            response[i] = 0.0;
        else if (n > fadeStart)
            response[i] *= 0.5 * (1.0 + std::cos (3.14159265358979323846 * (n - fadeStart) / (fadeEnd - fadeStart)));
    }
    return response;
}

} // namespace cabinet
