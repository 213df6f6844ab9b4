// Every amp-model kernel variant the machine can run: the tanh bound its
// header documents, and the same network output from each.
#include "neural/kernels/Kernels.h"
#include "neural/wavenet/WaveNet.h"

#include "tests/support/ForcedInstructionSet.h"
#include "ReferenceWaveNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using simd::InstructionSet;
using vexmire::test::allInstructionSets;
using vexmire::test::ForcedInstructionSet;

// Counts how many representable floats lie between a and b, for example 1 for 1.0f and the next
// float above it. Each float's bits are mapped to an integer that rises with the float's value, so
// a plain difference of the two integers gives the distance.
int64_t ulpDistance (float a, float b)
{
    const auto ordered = [] (float f) {
        int32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        // Positive floats keep their bit pattern. Negative ones, whose int32 bits are below zero,
        // become INT32_MIN minus the bits, so -0.0f maps to 0 like +0.0f and the smallest negative
        // denormal maps to -1. The arithmetic is done in int64 so it cannot overflow.
        return bits < 0 ? int64_t { std::numeric_limits<int32_t>::min() } - bits : int64_t { bits };
    };
    return std::llabs (ordered (a) - ordered (b));
}

// The error a kernel variant's tanh may show against double-precision tanh: an absolute limit and
// a limit in ulps, and both must hold for every value.
struct TanhBound
{
    InstructionSet instructionSet;
    double absolute;
    int64_t ulps;
};

TEST (KernelVariants, tanhStaysWithinItsDocumentedErrorAndNeverPassesOne)
{
    const TanhBound bounds[] = {
        { InstructionSet::sse2, 4.1e-7, 7 },
        { InstructionSet::avx2, 3.0e-7, 5 },
        { InstructionSet::avx512, 3.2e-7, 6 }
    };
    // Every 997th float from 0 to 12, their negatives, and the edges.
    std::vector<float> values;
    // Stepping the raw bits upward from +0 visits positive floats in rising order, denormals
    // first, so the loop ends once the values reach 12. Zero is pushed twice, as +0 and -0.
    for (uint32_t bits = 0;; bits += 997)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        if (x >= 12.0f)
            break;
        values.push_back (x);
        values.push_back (-x);
    }
    // The large magnitudes and infinity, where the exact result is ±1, check saturation and the
    // rule that no result exceeds 1.
    values.insert (values.end(), { 0.0004f, -0.0004f, 7.9f, 8.0f, 30.0f, -1e30f, std::numeric_limits<float>::infinity() });

    for (const auto& bound : bounds)
    {
        // A variant the CPU cannot execute is skipped, so on such machines this test checks fewer
        // bounds.
        if (! simd::canRun (bound.instructionSet))
            continue;
        SCOPED_TRACE (simd::nameOf (bound.instructionSet));
        // The kernel works in place, so it runs on a copy and the originals stay available for the
        // reference.
        auto results = values;
        neural::kernels::kernelsFor (bound.instructionSet).tanh (results.data(), static_cast<int32_t> (results.size()));
        for (size_t i = 0; i < values.size(); ++i)
        {
            const double exact = std::tanh (static_cast<double> (values[i]));
            ASSERT_LE (std::fabs (results[i] - exact), bound.absolute) << values[i];
            // The ulp check uses the exact value rounded to float, because ulps are counted
            // between floats.
            ASSERT_LE (ulpDistance (results[i], static_cast<float> (exact)), bound.ulps) << values[i];
            ASSERT_LE (std::fabs (results[i]), 1.0f) << values[i];
        }
        // A NaN input must come out as NaN, not be clamped into [-1, 1].
        float nan = std::numeric_limits<float>::quiet_NaN();
        neural::kernels::kernelsFor (bound.instructionSet).tanh (&nan, 1);
        EXPECT_TRUE (std::isnan (nan));
    }
}

TEST (KernelVariants, everyRunnableVariantRunsTheNetworkAlike)
{
    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    // The embedded shape, and 24 and 32 rows, which the fused products split
    // into other packet counts on each instruction set.
    const std::vector<std::vector<neural::wavenet::LayerStackConfig>> shapes {
        { { 1, 1, 8, 16, 3, dilations, "Tanh", false, false }, { 16, 1, 1, 8, 3, dilations, "Tanh", false, true } },
        { { 1, 1, 1, 24, 2, { 1, 3, 9 }, "Tanh", false, true } },
        { { 1, 1, 1, 32, 2, { 1, 5 }, "Tanh", false, true } },
    };
    // A fixed seed makes the input and the weights repeat from run to run. The generator is
    // shared, so each shape's weights depend on every draw made before them.
    std::mt19937 random (11);
    std::normal_distribution<double> noise (0.0, 0.3);
    std::vector<double> input (3000);
    for (auto& sample : input)
        sample = noise (random);

    for (const auto& configs : shapes)
    {
        // The count starts at 1 and adds the per-stack terms. For the 32-row shape that gives 1 +
        // 32 + 2 × (2048 + 64 + 1024 + 32) + 32 + 1 = 6402.
        int64_t weightCount = 1;
        for (const auto& c : configs)
            weightCount += int64_t { c.inputSize } * c.channels
                           + static_cast<int64_t> (c.dilations.size())
                                 * (c.kernelSize * c.channels * c.channels + 2 * c.channels + c.channels * c.channels
                                    + c.channels)
                           + c.headSize * c.channels + (c.headBias ? c.headSize : 0);
        std::uniform_real_distribution<float> weight (-0.3f, 0.3f);
        std::vector<float> weights (static_cast<size_t> (weightCount));
        for (auto& value : weights)
            value = weight (random);

        // The reference runs one sample at a time. It is fed as many zeros as the WaveNet reports
        // for warm-up, so both models start from the same history. A throwaway WaveNet is built
        // only to read that count.
        vexmire_test::ReferenceWaveNet reference (configs, weights);
        std::vector<double> expected;
        for (int32_t i = 0; i < neural::wavenet::WaveNet (configs, 1.0f, false, weights, 48000.0).getWarmUpSampleCount(); ++i)
            reference.process (0.0);
        for (const double sample : input)
            expected.push_back (reference.process (sample));

        for (const auto instructionSet : allInstructionSets)
        {
            // Variants that cannot be forced are skipped. The model is built after forcing, inside
            // this scope.
            ForcedInstructionSet scope (instructionSet);
            if (! scope.forced)
                continue;
            SCOPED_TRACE (simd::nameOf (instructionSet));
            neural::wavenet::WaveNet model (configs, 1.0f, false, weights, 48000.0);
            model.warmUp();
            std::vector<double> output = input;
            // 3000 samples in blocks of 700 gives four full blocks and a final one of 200. Each
            // block is processed in place and then followed by advance.
            for (size_t done = 0; done < output.size(); done += 700)
            {
                const auto frames = static_cast<int32_t> (std::min<size_t> (700, output.size() - done));
                model.processSamples (output.data() + done, output.data() + done, frames);
                model.advance (frames);
            }
            double largest = 0.0, loudest = 0.0;
            for (size_t n = 0; n < output.size(); ++n)
            {
                largest = std::max (largest, std::fabs (output[n] - expected[n]));
                loudest = std::max (loudest, std::fabs (expected[n]));
            }
            // The tolerance is relative to the loudest expected sample, with a floor of 1. The
            // next check rules out a near-silent reference that would pass trivially.
            EXPECT_LE (largest, 1e-5 * std::max (1.0, loudest));
            EXPECT_GT (loudest, 1e-3);
        }
    }
}

} // namespace
