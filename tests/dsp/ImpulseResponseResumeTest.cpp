#include <gtest/gtest.h>

#include "dsp/ImpulseResponse.h"

#include <cmath>
#include <memory>
#include <vector>

// A response switched in mid-stream continues as if it had heard all the
// input, whether it computes its state from the past input or takes it over
// from a response that ran on the same input; what it heard earlier is gone.
namespace
{

std::vector<float> decayingNoise (size_t length, unsigned seed)
{
    std::vector<float> samples (length);
    unsigned state = seed;
    for (size_t i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        samples[i] = (float) (((double) (state >> 8) / (double) (1u << 24) - 0.5) * std::exp (-(double) i / 2000.0));
    }
    return samples;
}

std::unique_ptr<dsp::ImpulseResponse> responseOf (size_t taps, unsigned seed)
{
    auto response = std::make_unique<dsp::ImpulseResponse> (dsp::IrSampleData { decayingNoise (taps, seed), 48000.0 }, 48000.0);
    response->reserveFrames (1, 1024);
    return response;
}

std::vector<double> run (dsp::ImpulseResponse& response, const std::vector<double>& input, size_t from, size_t to, size_t block)
{
    std::vector<double> output;
    for (size_t start = from; start < to; start += block)
    {
        const auto frames = std::min (block, to - start);
        double* channels[1] = { const_cast<double*> (input.data() + start) };
        const auto* out = response.processFrames (channels, 1, frames)[0];
        output.insert (output.end(), out, out + frames);
    }
    return output;
}

TEST (ImpulseResponseResume, continuesAsIfItHadHeardTheWholeInput)
{
    const size_t switchAt = 20000 + 77; // off the partition grid
    const size_t length = switchAt + 6000;
    std::vector<double> input (length);
    for (size_t i = 0; i < length; ++i)
        input[i] = std::sin (0.013 * (double) i) + 0.3 * std::sin (0.31 * (double) i);
    std::vector<float> past (dsp::ImpulseResponse::maxTapCount);
    for (size_t i = 0; i < past.size(); ++i)
        past[i] = (float) input[switchAt - past.size() + i];

    for (const size_t taps : { (size_t) 8192, (size_t) 3000, (size_t) 100 })
    {
        SCOPED_TRACE (taps);
        auto throughout = responseOf (taps, 1);
        run (*throughout, input, 0, switchAt, 333);
        const auto expected = run (*throughout, input, switchAt, length, 333);

        // Heard something else long ago, then computes its state from the past.
        auto fromPast = responseOf (taps, 1);
        run (*fromPast, std::vector<double> (5000, 0.7), 0, 5000, 512);
        fromPast->resumeWithPast (past.data(), past.size(), nullptr);
        const auto computed = run (*fromPast, input, switchAt, length, 64);

        // Takes over the state of another response that ran on the same input.
        auto other = responseOf (8192, 2);
        run (*other, input, 0, switchAt, 333);
        auto fromOther = responseOf (taps, 1);
        fromOther->resumeWithPast (past.data(), past.size(), other.get());
        const auto takenOver = run (*fromOther, input, switchAt, length, 1024);

        double peak = 0.0;
        for (const auto sample : expected)
            peak = std::max (peak, std::abs (sample));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_NEAR (computed[i], expected[i], 1.0e-5 * peak) << "frame " << i;
            ASSERT_NEAR (takenOver[i], expected[i], 1.0e-5 * peak) << "frame " << i;
        }
    }
}

} // namespace
