// Every kernel variant the machine can run gives the same cabinet output.
#include "dsp/ImpulseResponse.h"
#include "dsp/convolution/ConvolutionKernels.h"
#include "simd/InstructionSet.h"

#include "tests/support/ForcedInstructionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using simd::InstructionSet;

using vexmire::test::ForcedInstructionSet;

// Deterministic noise from a 32-bit linear congruential generator, mapped to [-1, 1) and rounded
// through float, so each sample is exactly a float value. The same seed always gives the same
// sequence.
std::vector<double> noise (size_t count, uint32_t seed)
{
    std::vector<double> samples (count);
    for (auto& sample : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float> (static_cast<double> (seed) / 4294967296.0 * 2.0 - 1.0);
    }
    return samples;
}

TEST (ConvolutionKernelVariants, everyRunnableVariantConvolvesLikeTheDirectForm)
{
    const auto response = noise (8192, 3);
    dsp::IrSampleData data;
    data.sampleRate = 48000.0;
    data.samples.assign (response.begin(), response.end());
    const auto input = noise (12000, 4);

    int variantsRun = 0;
    for (const auto instructionSet : vexmire::test::allInstructionSets)
    {
        // The guard forces this iteration's set and reports through forced whether that worked;
        // sets it cannot force are skipped.
        ForcedInstructionSet scope (instructionSet);
        if (! scope.forced)
            continue;
        ++variantsRun;
        SCOPED_TRACE (simd::nameOf (instructionSet));
        EXPECT_EQ (dsp::convolution::convolutionKernelsFor (instructionSet).instructionSet, instructionSet);

        // Built inside the loop because objects pick their kernels when they are built, so this
        // one uses the forced set.
        dsp::ImpulseResponse impulseResponse (data, 48000.0);
        const auto& taps = impulseResponse.getTaps();
        std::vector<double> output;
        // Feeds the input block by block and appends each block's output, as a host would.
        for (size_t done = 0; done < input.size();)
        {
            const size_t frames = std::min<size_t> (input.size() - done, done % 3 == 0 ? 300 : 97);
            std::vector<double> block (input.begin() + static_cast<std::ptrdiff_t> (done),
                                       input.begin() + static_cast<std::ptrdiff_t> (done + frames));
            double* channels[] = { block.data() };
            double** result = impulseResponse.processFrames (channels, 1, frames);
            output.insert (output.end(), result[0], result[0] + frames);
            done += frames;
        }
        for (size_t n = 0; n < input.size(); n += 7)
        {
            double sum = 0.0, magnitude = 0.0;
            for (size_t m = 0; m < taps.size() && m <= n; ++m)
            {
                // The reference is the direct-form convolution, read from the end of the taps:
                // taps[size - 1 - m] weights the input m frames back, and only past input (m ≤ n)
                // contributes.
                const double term = static_cast<double> (taps[taps.size() - 1 - m]) * input[n - m];
                sum += term;
                magnitude += std::fabs (term);
            }
            // Every seventh frame is checked, with a tolerance that scales with the sum of the
            // terms' magnitudes, so rounding in long sums does not fail a correct kernel.
            ASSERT_NEAR (output[n], sum, 1e-6 * magnitude) << "frame " << n;
        }
    }
    // Fails when no variant could be forced, so the test cannot pass without comparing anything.
    EXPECT_GE (variantsRun, 1);
}

} // namespace
