#pragma once

namespace dsp
{

// How many output frames a sample-rate conversion makes of how many input
// frames, as a fraction in lowest terms: 44100 Hz to 48000 Hz is 147 input
// frames to 160 output frames. Both terms are positive and at most maxTerm.
struct RateRatio
{
    static constexpr int maxTerm = 4096;

    int inputFrames = 1;
    int outputFrames = 1;

    // The ratio of two rates in Hz. Whole-hertz rates whose reduced terms fit
    // are exact; any other pair gets a close fraction with terms up to
    // maxTerm (the last convergent of its continued fraction that fits), off
    // by less than a part in maxTerm: under half a cent of pitch. Rates that
    // are not positive give 1:1.
    static RateRatio between (double inputRate, double outputRate);

    // The conversion back: the same fraction turned over, so that a pair of
    // converters built from a ratio and its inverse never drift apart.
    RateRatio inverse() const { return { outputFrames, inputFrames }; }

    bool isUnity() const { return inputFrames == outputFrames; }
};

} // namespace dsp
