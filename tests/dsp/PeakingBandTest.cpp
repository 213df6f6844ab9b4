/*
 * Tests a peaking equaliser band kept in a plain PeakingBand struct and driven by free functions.
 * peakingBandInit sets the sample rate, the centre coefficient c, a default bandwidth and zero
 * gain, and peakingBandProcess filters one sample of one channel, keeping that channel's state in
 * s1 and s2. The owner may change gainDb, bandwidthHz or the sample rate between samples, and
 * processing must then give exactly what recomputing every coefficient would give. Results are
 * compared by bit pattern against a reference written out in full, a fresh band, a band run on one
 * channel alone, or the out-of-line process form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/HeapCounter.h"
#include "TestSignals.h"
#include "dsp/PeakingBand.h"

// The reference below must round exactly as the band does.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace
{

using dsp::PeakingBand;

constexpr double pi = 3.141592653589793;

// The band's arithmetic with every coefficient recomputed from the fields at
// every sample: what caching must reproduce bit for bit.
float referenceProcess (PeakingBand& band, float x, int channel)
{
    // Like the band, this turns the gain into a linear factor, takes t from bandwidth over sample
    // rate, and picks the allpass coefficient a by boost or cut. At 6 dB the gain is about 1.995;
    // at 0 dB it is exactly 1.
    const float gain = static_cast<float> (std::pow (10.0, static_cast<double> (band.gainDb / 20.0f)));
    const double t = std::tan (pi * static_cast<double> (band.bandwidthHz) / static_cast<double> (band.sampleRate));
    const float a = static_cast<float> (band.gainDb >= 0.0f ? (t - 1.0) / (t + 1.0)
                                                            : (t - static_cast<double> (gain)) / (t + static_cast<double> (gain)));
    const float s1 = band.s1[channel];
    const float s2 = band.s2[channel];
    // One allpass step. v becomes the new s1 and the old s1 moves to s2, so each call shifts one
    // channel's state by one sample.
    const float w = (1.0f - a) * band.c * s1;
    const float v = x - w + a * s2;
    const float ap = (w - a * v) + s2;
    band.s2[channel] = s1;
    band.s1[channel] = v;
    // The output is x plus (gain - 1) / 2 times x minus the allpass output, summed in double and
    // rounded once to float. At 6 dB halfGainMinusOne is about 0.4976; at 0 dB it is 0, so a
    // finite x comes back unchanged.
    const float halfGainMinusOne = (gain - 1.0f) * 0.5f;
    return static_cast<float> (static_cast<double> (x)
                               + static_cast<double> (halfGainMinusOne) * static_cast<double> (x - ap));
}

PeakingBand makeBand (float sampleRate, float centreHz)
{
    PeakingBand band;
    dsp::peakingBandInit (&band, sampleRate, centreHz);
    return band;
}

using vexmire::test::noise;

uint32_t bitsOf (float value)
{
    // Bit patterns are compared so that -0.0 and 0.0 count as different results.
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Peak amplitude over the last quarter of a steady sine after the band has settled.
float settledGain (PeakingBand& band, double frequencyHz)
{
    // Two seconds of sine, 96000 samples at 48000 Hz. Only the last quarter, from sample 72000 on,
    // counts toward the peak, after the band has settled.
    const int frames = static_cast<int> (band.sampleRate) * 2;
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        const float x = static_cast<float> (std::sin (2.0 * pi * frequencyHz * i / band.sampleRate));
        const float y = dsp::peakingBandProcess (&band, x, 0);
        if (i >= frames * 3 / 4)
            peak = std::max (peak, std::fabs (y));
    }
    return peak;
}

TEST (PeakingBand, zeroGainPassesTheInputExactly)
{
    PeakingBand band = makeBand (48000.0f, 140.0f);
    // Give the state some history under a boost first: 0 dB must hold for any state.
    band.gainDb = 9.0f;
    for (float x : noise (500, 1))
        dsp::peakingBandProcess (&band, x, 0);
    band.gainDb = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (float x : noise (2000, 2 + channel))
            ASSERT_EQ (bitsOf (dsp::peakingBandProcess (&band, x, channel)), bitsOf (x)) << "channel " << channel;
}

TEST (PeakingBand, initPicksTheDefaultBandwidthByExactCentre)
{
    struct Case
    {
        float centreHz;
        float bandwidthHz;
    };
    // Centres match by exact float value. One float step above 140 or below 5750 gets 30 Hz, as
    // 400 does. In every case c is -cos(2π·centre/48000), computed in double and rounded to float.
    const Case cases[] = {
        { 140.0f, 84.84849f },
        { 800.0f, 484.84848f },
        { 5750.0f, 3443.1138f },
        { 5200.0f, 764.7f },
        { 120.0f, 56.074768f },
        { 200.0f, 108.10811f },
        { 116.0f, 63.387978f },
        { 400.0f, 30.0f },
        { std::nextafter (140.0f, 141.0f), 30.0f },
        { std::nextafter (5750.0f, 0.0f), 30.0f },
    };
    for (const auto& testCase : cases)
    {
        const PeakingBand band = makeBand (48000.0f, testCase.centreHz);
        EXPECT_EQ (band.bandwidthHz, testCase.bandwidthHz) << "centre " << testCase.centreHz;
        EXPECT_EQ (band.gainDb, 0.0f);
        EXPECT_EQ (band.c, static_cast<float> (-std::cos (testCase.centreHz * 6.283185307179586 / 48000.0)));
    }
}

TEST (PeakingBand, sineAtTheCentreSettlesAtTheBandGainAndFarSinesAtUnity)
{
    struct Case
    {
        float centreHz;
        float gainDb;
    };
    const Case cases[] = { { 140.0f, 6.0f }, { 140.0f, -6.0f }, { 5750.0f, 12.0f }, { 5750.0f, -12.0f }, { 400.0f, 3.0f } };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testing::Message() << testCase.centreHz << " Hz at " << testCase.gainDb << " dB");
        // At -6 dB the expected gain is about 0.501, checked to 1 percent.
        const float expectedGain = std::pow (10.0f, testCase.gainDb / 20.0f);

        PeakingBand atCentre = makeBand (48000.0f, testCase.centreHz);
        atCentre.gainDb = testCase.gainDb;
        EXPECT_NEAR (settledGain (atCentre, testCase.centreHz), expectedGain, 0.01f * expectedGain);

        // Far tones at a twentieth of the centre and at sixteen times it must pass within 0.05 of
        // unity. Tones at or above 20 kHz are skipped, for example 16 × 5750 Hz = 92000 Hz.
        for (double factor : { 0.05, 16.0 })
        {
            const double farHz = testCase.centreHz * factor;
            if (farHz >= 20000.0)
                continue;
            PeakingBand far = makeBand (48000.0f, testCase.centreHz);
            far.gainDb = testCase.gainDb;
            EXPECT_NEAR (settledGain (far, farHz), 1.0f, 0.05f) << "at " << farHz << " Hz";
        }
    }
}

TEST (PeakingBand, channelsKeepIndependentState)
{
    PeakingBand alone = makeBand (48000.0f, 400.0f);
    PeakingBand shared = makeBand (48000.0f, 400.0f);
    alone.gainDb = shared.gainDb = 6.0f;
    const auto channel1 = noise (1000, 11);
    const auto channel0 = noise (1000, 12);
    for (size_t i = 0; i < channel1.size(); ++i)
    {
        // Channel 0 of the shared band gets other noise each sample first. Channel 1 must still
        // match a band that only ever saw channel 1.
        dsp::peakingBandProcess (&shared, channel0[i], 0);
        const float expected = dsp::peakingBandProcess (&alone, channel1[i], 1);
        ASSERT_EQ (bitsOf (dsp::peakingBandProcess (&shared, channel1[i], 1)), bitsOf (expected)) << "sample " << i;
    }
}

TEST (PeakingBand, nonFiniteStateOrInputClearsThatChannelAndItPlaysOnCleanly)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float s1, s2, x;
    };
    const Case cases[] = {
        { "NaN state", nan, 0.0f, 0.5f },
        { "infinite state", 0.0f, -inf, 0.5f },
        { "NaN input", 0.0f, 0.0f, nan },
        { "infinite input", 0.0f, 0.0f, inf },
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        PeakingBand band = makeBand (48000.0f, 140.0f);
        band.gainDb = 6.0f;
        for (float x : noise (200, 5))
        {
            dsp::peakingBandProcess (&band, x, 0);
            dsp::peakingBandProcess (&band, x, 1);
        }
        // Both channels have 200 samples of history. The copy holds channel 1's state so the test
        // can show it is untouched.
        const PeakingBand channel1Before = band;
        band.s1[0] = testCase.s1;
        band.s2[0] = testCase.s2;

        // A non-finite state or input gives 0.0 for that sample. The channel then plays like a
        // fresh band, so its state must be back at the values init gives.
        EXPECT_EQ (dsp::peakingBandProcess (&band, testCase.x, 0), 0.0f);

        // From then on channel 0 plays like a fresh band; channel 1 kept its own state.
        PeakingBand fresh = makeBand (48000.0f, 140.0f);
        fresh.gainDb = 6.0f;
        for (float x : noise (500, 6))
            ASSERT_EQ (bitsOf (dsp::peakingBandProcess (&band, x, 0)), bitsOf (dsp::peakingBandProcess (&fresh, x, 0)));
        EXPECT_EQ (band.s1[1], channel1Before.s1[1]);
        EXPECT_EQ (band.s2[1], channel1Before.s2[1]);
    }
}

TEST (PeakingBand, newSampleRateRetunesTheCentreAndKeepsBandwidthGainAndState)
{
    PeakingBand band = makeBand (48000.0f, 5750.0f);
    band.gainDb = 4.0f;
    for (float x : noise (100, 3))
        dsp::peakingBandProcess (&band, x, 1);
    const PeakingBand before = band;

    // c must be recomputed for 5750 Hz at 44100 Hz, while bandwidth, gain and both channels' state
    // stay bit-identical.
    dsp::peakingBandSetSampleRate (&band, 44100.0f);
    EXPECT_EQ (band.sampleRate, 44100.0f);
    EXPECT_EQ (band.c, static_cast<float> (-std::cos (5750.0f * 6.283185307179586 / 44100.0)));
    EXPECT_EQ (band.bandwidthHz, before.bandwidthHz);
    EXPECT_EQ (band.gainDb, before.gainDb);
    EXPECT_EQ (std::memcmp (band.s1, before.s1, sizeof band.s1), 0);
    EXPECT_EQ (std::memcmp (band.s2, before.s2, sizeof band.s2), 0);
}

TEST (PeakingBand, cachedCoefficientsMatchPerSampleRecomputationBitForBit)
{
    PeakingBand band = makeBand (48000.0f, 400.0f);
    // The reference starts as a copy and then takes only the band's public fields each sample. Its
    // own s1 and s2 evolve through referenceProcess alone.
    PeakingBand reference = band;
    const auto input = noise (40000, 21);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // Every way the owner changes a band while it runs: a gain ramp through
        // 0 dB (cut and boost take different formulas), gain steps, a gain that
        // stays, a retune and a changed bandwidth.
        float gainDb = band.gainDb;
        // The gain ramps from -6 dB to +6 dB over the first 10000 samples, crossing 0 dB at sample
        // 5000. After that it jumps at every multiple of 997: sample 10967 is odd and gets -3.25
        // dB, and sample 11964 is even and gets 7.5 dB.
        if (i < 10000)
            gainDb = -6.0f + 12.0f * static_cast<float> (i) / 10000.0f;
        else if (i % 997 == 0)
            gainDb = (i % 2 == 0) ? 7.5f : -3.25f;
        if (i == 20000)
            dsp::peakingBandSetSampleRate (&band, 44100.0f);
        if (i == 30000)
            band.bandwidthHz = 120.0f;
        band.gainDb = gainDb;

        reference.gainDb = band.gainDb;
        reference.sampleRate = band.sampleRate;
        reference.c = band.c;
        reference.bandwidthHz = band.bandwidthHz;

        for (int channel = 0; channel < 2; ++channel)
        {
            // Channel 1 gets the same noise scaled by -0.5, so its state differs from channel 0's.
            const float x = input[i] * (channel == 0 ? 1.0f : -0.5f);
            const float expected = referenceProcess (reference, x, channel);
            ASSERT_EQ (bitsOf (dsp::peakingBandProcess (&band, x, channel)), bitsOf (expected))
                << "sample " << i << ", channel " << channel;
        }
    }
}

TEST (PeakingBand, processingDoesNotAllocate)
{
    PeakingBand bands[6];
    const float centres[] = { 140.0f, 400.0f, 5750.0f, 120.0f, 200.0f, 116.0f };
    for (int b = 0; b < 6; ++b)
        dsp::peakingBandInit (&bands[b], 48000.0f, centres[b]);
    const auto input = noise (512, 5);

    // Six bands are chained per sample. bands[1]'s gain changes every sample, so its coefficients
    // are refreshed along the way. sink takes every chain output and must stay finite.
    vexmire::test::HeapCounter heap;
    float sink = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < input.size(); ++i)
        {
            bands[1].gainDb = static_cast<float> (i) * 0.01f;
            float x = input[i];
            for (auto& band : bands)
                x = dsp::peakingBandProcess (&band, x, channel);
            sink += x;
        }
    EXPECT_EQ (heap.allocations(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}

} // namespace

// The inline form that chains of bands use and the out-of-line form give the
// same bits, sample for sample.
TEST (PeakingBand, inlineAndOutOfLineFormsAgreeBitForBit)
{
    for (const float gainDb : { 6.0f, -4.5f, 0.0f })
    {
        dsp::PeakingBand inlineBand {}, outOfLineBand {};
        dsp::peakingBandInit (&inlineBand, 48000.0f, 140.0f);
        dsp::peakingBandInit (&outOfLineBand, 48000.0f, 140.0f);
        inlineBand.gainDb = outOfLineBand.gainDb = gainDb;
        // A linear congruential step drives the input: its top 24 bits over 2^24, less 0.5, put x
        // in [-0.5, 0.5). Channels alternate every sample, and the 0 dB case is included.
        unsigned state = 12345;
        for (int i = 0; i < 4096; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float x = (float) (state >> 8) / (float) (1u << 24) - 0.5f;
            const int channel = i & 1;
            const float y = dsp::peakingBandProcess (&inlineBand, x, channel);
            ASSERT_EQ (y, dsp::peakingBandRefreshAndProcess (&outOfLineBand, x, channel)) << gainDb << " " << i;
        }
    }
}
