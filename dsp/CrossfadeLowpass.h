#pragma once

#include <cmath>

namespace dsp
{

// The first-order low-pass that softens the fading-out model during an amp
// cross-fade: y = b0 x + b1 x1 - a1 y1, tuned by the bilinear transform.
// prepare() runs before playback, process() and reset() on the audio thread;
// none of them allocates.
struct CrossfadeLowpass
{
    float b0 = 0.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
    float x1 = 0.0f; // previous input
    float y1 = 0.0f; // previous output

    // Tunes the corner to piTimesCornerHz / pi Hz at sampleRate (the warped
    // t = tan(pi corner / rate) taken as a float) and clears the state.
    void prepare (double piTimesCornerHz, double sampleRate)
    {
        const auto t = (float) std::tan (piTimesCornerHz / sampleRate);
        b0 = b1 = t / (t + 1.0f);
        a1 = (t - 1.0f) / (t + 1.0f);
        reset();
    }

    void reset() { x1 = y1 = 0.0f; }

    // The state of a filter that has long run on the constant x, whose output
    // is x: the next output continues from there without a step.
    void settleOn (float x) { x1 = y1 = x; }

    float process (float x)
    {
        const auto y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

} // namespace dsp
