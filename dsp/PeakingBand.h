#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dsp
{

// One band of a parametric equaliser: a second-order peaking filter that
// boosts or cuts around centreHz by gainDb and leaves the rest of the spectrum
// at unity. Processed one sample at a time, with separate state for channels
// 0 and 1 so that one band serves a stereo signal.
//
// The owner writes gainDb directly; a new value takes effect at the next
// processed sample. A band is used by one thread at a time, takes no lock and
// never allocates.
struct PeakingBand
{
    float sampleRate; // Hz
    float c; // -cos(2 pi centreHz / sampleRate), the all-pass centre coefficient
    float gainDb; // 0 leaves the signal unchanged
    float s1[2]; // all-pass state per channel
    float s2[2];
    float bandwidthHz;
    float centreHz;

    // The coefficients the fields above imply, kept so that a sample whose
    // fields are unchanged skips the power and the tangent. Each key records
    // the bit pattern its values were computed from; processing compares the
    // keys with the fields and recomputes whatever no longer matches, so the
    // output is bit for bit that of a per-sample recomputation.
    struct Coefficients
    {
        uint32_t bandwidthKey;
        uint32_t sampleRateKey;
        uint32_t gainKey;
        uint32_t centreCoefficientKey;
        double bandwidthTangent; // tan(pi bandwidthHz / sampleRate)
        float gain; // 10^(gainDb / 20)
        float bandwidthCoefficient; // a
        float feedCoefficient; // (1 - a) * c
        double halfGainMinusOne; // (gain - 1) / 2
    } cached;
};

// Tunes band to centreHz at sampleRate, sets the gain to 0 dB, clears both
// channels' state and picks the default bandwidth for centreHz (30 Hz unless
// centreHz is exactly one of the table's centres). Returns band.
PeakingBand* peakingBandInit (PeakingBand* band, float sampleRate, float centreHz);

// Retunes band to a new sample rate. Gain, bandwidth in Hz and both channels'
// state stay, so a running signal continues without a reset.
void peakingBandSetSampleRate (PeakingBand* band, float sampleRate);

// Filters one sample of channel 0 or 1 and advances that channel's state.
// The channel, a positive sample rate and a bandwidth below half the sample
// rate are the caller's to guarantee; nothing is checked. A channel whose
// state would stop being finite (a NaN or infinite input, or state) is cleared
// instead, and that sample gives 0.
inline float peakingBandProcess (PeakingBand* band, float x, int channel);

// peakingBandProcess() after bringing the cached coefficients up to date; the
// rare path, out of line.
float peakingBandRefreshAndProcess (PeakingBand* band, float x, int channel);

namespace detail
{
inline uint32_t peakingBandBitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// A channel whose state is no longer finite starts afresh from silence.
float peakingBandResetChannel (PeakingBand* band, int channel);
} // namespace detail

// Inline, so that a chain of bands keeps its work in registers. Every step
// rounds as written: the build has no fused multiply-adds to contract them
// into (a translation unit built with them gets the out-of-line form).
inline float peakingBandProcess (PeakingBand* band, float x, int channel)
{
    using detail::peakingBandBitsOf;
    const auto& cached = band->cached;
    // Bitwise OR of the differences: one branch instead of four.
    if (((cached.gainKey ^ peakingBandBitsOf (band->gainDb)) | (cached.bandwidthKey ^ peakingBandBitsOf (band->bandwidthHz))
         | (cached.sampleRateKey ^ peakingBandBitsOf (band->sampleRate))
         | (cached.centreCoefficientKey ^ peakingBandBitsOf (band->c)))
        != 0)
        return peakingBandRefreshAndProcess (band, x, channel);
#if defined(__FMA__)
    return peakingBandRefreshAndProcess (band, x, channel);
#else
    const float a = cached.bandwidthCoefficient;
    const float s1 = band->s1[channel];
    const float s2 = band->s2[channel];
    const float w = cached.feedCoefficient * s1;
    const float v = x - w + a * s2;
    if (! std::isfinite (v))
        return detail::peakingBandResetChannel (band, channel);
    const float ap = (w - a * v) + s2;
    band->s2[channel] = s1;
    band->s1[channel] = v;
    // halfGainMinusOne and difference are both single-precision values, so
    // their product is exact in double: the product and the sum round once.
    const float difference = x - ap;
    return static_cast<float> (cached.halfGainMinusOne * static_cast<double> (difference) + static_cast<double> (x));
#endif
}

} // namespace dsp
