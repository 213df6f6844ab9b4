#include "dsp/PeakingBand.h"

#include <cmath>
#include <cstring>

// The rounding of every step below is part of the band's sound: keep the
// compiler from fusing products and sums into single-rounding operations.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace dsp
{
namespace
{

constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

struct DefaultBandwidth
{
    float centreHz;
    float bandwidthHz;
};

// Centres with a bandwidth of their own, matched exactly; any other centre
// gets 30 Hz.
constexpr DefaultBandwidth defaultBandwidths[] = {
    { 140.0f, 84.84849f },
    { 800.0f, 484.84848f },
    { 5750.0f, 3443.1138f },
    { 5200.0f, 764.7f },
    { 120.0f, 56.074768f },
    { 200.0f, 108.10811f },
    { 116.0f, 63.387978f },
};

float defaultBandwidthFor (float centreHz)
{
    for (const auto& entry : defaultBandwidths)
        if (entry.centreHz == centreHz)
            return entry.bandwidthHz;
    return 30.0f;
}

uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float centreCoefficient (float centreHz, float sampleRate)
{
    return static_cast<float> (-std::cos (static_cast<double> (centreHz) * twoPi / static_cast<double> (sampleRate)));
}

// Brings every cached coefficient whose key no longer matches its field up to
// date, in dependency order: tangent, then gain and a, then the products.
void refreshCoefficients (PeakingBand& band)
{
    auto& cached = band.cached;
    bool bandwidthChanged = false;
    if (cached.bandwidthKey != bitsOf (band.bandwidthHz) || cached.sampleRateKey != bitsOf (band.sampleRate))
    {
        cached.bandwidthTangent = std::tan (pi * static_cast<double> (band.bandwidthHz) / static_cast<double> (band.sampleRate));
        cached.bandwidthKey = bitsOf (band.bandwidthHz);
        cached.sampleRateKey = bitsOf (band.sampleRate);
        bandwidthChanged = true;
    }

    bool gainChanged = false;
    if (bandwidthChanged || cached.gainKey != bitsOf (band.gainDb))
    {
        const float gain = static_cast<float> (std::pow (10.0, static_cast<double> (band.gainDb / 20.0f)));
        const double t = cached.bandwidthTangent;
        const double a = band.gainDb >= 0.0f ? (t - 1.0) / (t + 1.0)
                                             : (t - static_cast<double> (gain)) / (t + static_cast<double> (gain));
        cached.gain = gain;
        cached.bandwidthCoefficient = static_cast<float> (a);
        cached.halfGainMinusOne = static_cast<double> ((gain - 1.0f) * 0.5f);
        cached.gainKey = bitsOf (band.gainDb);
        gainChanged = true;
    }

    if (gainChanged || cached.centreCoefficientKey != bitsOf (band.c))
    {
        cached.feedCoefficient = (1.0f - cached.bandwidthCoefficient) * band.c;
        cached.centreCoefficientKey = bitsOf (band.c);
    }
}

[[gnu::noinline]] float resetChannel (PeakingBand& band, int channel)
{
    band.s1[channel] = 0.0f;
    band.s2[channel] = 0.0f;
    return 0.0f;
}

float filter (PeakingBand& band, float x, int channel)
{
    const auto& cached = band.cached;
    const float a = cached.bandwidthCoefficient;
    const float s1 = band.s1[channel];
    const float s2 = band.s2[channel];

    const float w = cached.feedCoefficient * s1;
    const float v = x - w + a * s2;
    // A state that is no longer finite would stay so for good: the channel
    // starts afresh from silence instead.
    if (! std::isfinite (v))
        return resetChannel (band, channel);

    const float ap = (w - a * v) + s2;
    band.s2[channel] = s1;
    band.s1[channel] = v;

    // halfGainMinusOne and difference are both single-precision values, so
    // their product is exact in double: the product and the sum round once,
    // like a fused multiply-add, which a plain x86-64 build would have to
    // call as a slow library function.
    const float difference = x - ap;
    return static_cast<float> (cached.halfGainMinusOne * static_cast<double> (difference) + static_cast<double> (x));
}

} // namespace

PeakingBand* peakingBandInit (PeakingBand* band, float sampleRate, float centreHz)
{
    band->sampleRate = sampleRate;
    band->centreHz = centreHz;
    band->c = centreCoefficient (centreHz, sampleRate);
    band->gainDb = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        band->s1[channel] = 0.0f;
        band->s2[channel] = 0.0f;
    }
    band->bandwidthHz = defaultBandwidthFor (centreHz);

    // A key that cannot match forces every coefficient to be computed.
    band->cached = {};
    band->cached.bandwidthKey = ~bitsOf (band->bandwidthHz);
    refreshCoefficients (*band);
    return band;
}

void peakingBandSetSampleRate (PeakingBand* band, float sampleRate)
{
    band->sampleRate = sampleRate;
    band->c = centreCoefficient (band->centreHz, sampleRate);
}

float peakingBandRefreshAndProcess (PeakingBand* band, float x, int channel)
{
    refreshCoefficients (*band);
    return filter (*band, x, channel);
}

namespace detail
{
float peakingBandResetChannel (PeakingBand* band, int channel)
{
    return resetChannel (*band, channel);
}
} // namespace detail

} // namespace dsp
