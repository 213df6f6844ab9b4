#pragma once

#include <cstdint>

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
float peakingBandProcess (PeakingBand* band, float x, int channel);

} // namespace dsp
