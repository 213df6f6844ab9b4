/*
 * Tests ConvNet built from a flat weight vector: the exact number of weights it must consume, the
 * time alignment of a dilated block's taps, and batch norm folded into one stage. It also checks
 * that output does not change with the host's block sizes, and that bad configurations are
 * refused. weightCount reproduces the weight layout the tests rely on. makeNet fills that layout
 * with seeded random weights, lifting the batch-norm variances and setting eps so the stages stay
 * finite. runInOneBlock and runInBlocks from ModelTestSupport drive identically seeded nets with
 * different block splits for comparison.
 */
#include "neural/convnet/BatchNormStage.h"
#include "neural/convnet/ConvNet.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using vexmire_test::runInBlocks;
using vexmire_test::runInOneBlock;

// Four blocks at dilations 1, 2, 4, 8; nets built on these report a receptive field of 8 and a
// warm-up of 16.
const std::vector<int32_t> doublingDilations { 1, 2, 4, 8 };

// Each block holds two taps of channels x inputs weights, with one input for the first block and
// channels after it. Then come either channels biases or, with batch norm, four per-channel
// vectors and one eps. After the blocks come channels + 1 more values. Example: 16 channels, 4
// blocks give 17 + (32 + 16) + 3 x (512 + 16) = 1649, or with batch norm 17 + 97 + 3 x 577 = 1845.
size_t weightCount (int32_t channels, size_t blockCount, bool batchnorm)
{
    size_t count = static_cast<size_t> (channels) + 1;
    for (size_t i = 0; i < blockCount; ++i)
        count += 2 * static_cast<size_t> (channels) * (i == 0 ? 1 : static_cast<size_t> (channels))
                 + (batchnorm ? 4 * static_cast<size_t> (channels) + 1 : static_cast<size_t> (channels));
    return count;
}

neural::convnet::ConvNet makeNet (int32_t channels, const std::vector<int32_t>& dilations, bool batchnorm,
                                  unsigned seed, const std::string& activation = "Tanh")
{
    auto weights = vexmire_test::randomWeights (weightCount (channels, dilations.size(), batchnorm), seed);
    if (batchnorm)
    {
        // Keep every variance + eps positive: each block's variances follow its
        // conv weights and means; eps is the block's last value.
        size_t position = 0;
        for (size_t i = 0; i < dilations.size(); ++i)
        {
            // Skips this block's conv weights, which have the same size as in weightCount.
            position += 2 * static_cast<size_t> (channels) * (i == 0 ? 1 : static_cast<size_t> (channels));
            for (int32_t r = 0; r < channels; ++r)
                weights[position + static_cast<size_t> (channels + r)] += 1.0f;
            // After the four per-channel vectors, position is at the block's eps.
            position += 4 * static_cast<size_t> (channels);
            // Overwrites the random eps with 1e-5.
            weights[position] = 1e-5f;
            position += 1;
        }
    }
    return neural::convnet::ConvNet (channels, dilations, batchnorm, activation, weights, 48000.0);
}

// All-zero weights are enough to build. Only 1649 (or 1845 with batch norm) are accepted, and one
// fewer, one more or none throws runtime_error with the exact message below.
TEST (ConvNet, exactWeightCountBuildsAndAnyOtherIsRefused)
{
    struct Case
    {
        bool batchnorm;
        size_t weights;
        bool builds;
    };
    const Case cases[] = {
        { false, 1649, true },
        { true, 1845, true },
        { false, 1648, false },
        { false, 1650, false },
        { true, 1844, false },
        { true, 1846, false },
        { false, 0, false },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (::testing::Message() << entry.weights << (entry.batchnorm ? " with" : " without"));
        // Confirms the helper agrees with the table, so the table's counts and weightCount cannot
        // drift apart.
        EXPECT_EQ (weightCount (16, 4, entry.batchnorm) == entry.weights, entry.builds);
        const std::vector<float> weights (entry.weights, 0.0f);
        if (entry.builds)
        {
            neural::convnet::ConvNet model (16, doublingDilations, entry.batchnorm, "Tanh", weights, 48000.0);
            EXPECT_EQ (model.getReceptiveField(), 8);
            EXPECT_EQ (model.getWarmUpSampleCount(), 16);
            continue;
        }
        try
        {
            neural::convnet::ConvNet model (16, doublingDilations, entry.batchnorm, "Tanh", weights, 48000.0);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Didn't touch all the weights when initializing ConvNet");
        }
    }
}

// One channel, one block of dilation 2, ReLU: y[t] = w * relu(tap1 x[t] +
// tap0 x[t - 2] + bias) + headBias.
TEST (ConvNet, tapZeroSeesTheFrameOneDilationBack)
{
    // Weight order: the older-frame tap 0.5, the current-frame tap 2.0, block bias 0.25, then
    // output weight 3.0 and output bias -1.0.
    const std::vector<float> weights { 0.5f, 2.0f, 0.25f, 3.0f, -1.0f };
    neural::convnet::ConvNet model (1, { 2 }, false, "ReLU", weights, 48000.0);
    const auto output = runInOneBlock (model, { 1.0, 0.0, 0.0, 0.0, -1.0 });
    // Sample 0: relu (2 x 1 + 0.25) = 2.25. Sample 2 sees x[0] = 1 through tap 0: 0.5 + 0.25 =
    // 0.75. Sample 4: 2 x -1 + 0.25 < 0, so relu gives 0 and the output is -1.
    const std::vector<double> expected { 3.0 * 2.25 - 1.0, 3.0 * 0.25 - 1.0, 3.0 * 0.75 - 1.0, 3.0 * 0.25 - 1.0,
                                         -1.0 };
    ASSERT_EQ (output.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (output[i], expected[i], 1e-6) << i;
}

TEST (ConvNet, batchNormFoldsIntoScaleAndOffset)
{
    struct Case
    {
        float mean, variance, weight, bias, eps;
        float input, expected;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.7f, 0.7f },
        { 0.0f, 3.0f, 1.0f, 0.0f, 1.0f, 0.7f, 0.35f },
        { 1.0f, 3.0f, 2.0f, 0.5f, 1.0f, 3.0f, 2.5f }, // (3 - 1) / 2 * 2 + 0.5
    };
    for (const auto& entry : cases)
    {
        // The stage reads, for two channels, both means, both variances, both weights, both
        // biases, then one eps.
        const std::vector<float> weights { entry.mean, entry.mean, entry.variance, entry.variance,
                                           entry.weight, entry.weight, entry.bias, entry.bias,
                                           entry.eps };
        auto cursor = weights.cbegin();
        // The constructor advances cursor past exactly the nine values it reads.
        const neural::convnet::BatchNormStage stage (2, cursor);
        EXPECT_EQ (cursor, weights.cend());
        Eigen::MatrixXf values = Eigen::MatrixXf::Constant (2, 3, entry.input);
        // Only column 1 of the 2 x 3 matrix is in [1, 2). Case two: (0.7 - 0) / sqrt (3 + 1) =
        // 0.35.
        stage.process (values, 1, 2);
        EXPECT_FLOAT_EQ (values (0, 1), entry.expected);
        EXPECT_FLOAT_EQ (values (1, 1), entry.expected);
        EXPECT_EQ (values (0, 0), entry.input); // outside [start, end): untouched
        EXPECT_EQ (values (1, 2), entry.input);
    }
}

TEST (ConvNet, blockSplitDoesNotChangeOutputAcrossRewinds)
{
    // Blocks of at most 16 size the input for 32 x 16 + 8 samples: 3000
    // samples rewind it several times.
    const auto signal = vexmire_test::randomSignal (3000, 41);
    for (const bool batchnorm : { false, true })
    {
        SCOPED_TRACE (batchnorm);
        auto whole = makeNet (3, doublingDilations, batchnorm, 42);
        const auto expected = runInOneBlock (whole, signal);
        auto blocked = makeNet (3, doublingDilations, batchnorm, 42);
        // Both nets share seed 42, so uneven block sizes, down to 1, must reproduce the
        // single-block output within 1e-5, with and without batch norm.
        const auto output = runInBlocks (blocked, signal, { 16, 1, 5, 16, 3, 11 });
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], 1e-5) << i;
    }
}

TEST (ConvNet, blockLargerThanAnyBeforeStartsFromSilence)
{
    // Many 4-sample blocks come first; then a 64-sample block, larger than any before, must match
    // a fresh net given the same 64 samples, so no earlier input may carry into it.
    auto model = makeNet (2, { 1, 3 }, false, 51);
    runInBlocks (model, vexmire_test::randomSignal (200, 52), { 4 });
    const auto large = vexmire_test::randomSignal (64, 53);
    auto fresh = makeNet (2, { 1, 3 }, false, 51);
    const auto expected = runInOneBlock (fresh, large);
    const auto output = runInOneBlock (model, large);
    for (size_t i = 0; i < large.size(); ++i)
        EXPECT_NEAR (output[i], expected[i], 1e-6) << i;
}

TEST (ConvNet, impossibleConfigurationsAreRefusedBeforeBuilding)
{
    struct Case
    {
        const char* fault;
        int32_t channels;
        std::vector<int32_t> dilations;
        std::string activation;
        std::string messagePart;
    };
    const Case cases[] = {
        { "no channels", 0, { 1 }, "Tanh", "channels" },
        { "huge channels", 1 << 30, { 1, 2 }, "Tanh", "Didn't touch all the weights" },
        { "no dilations", 2, {}, "Tanh", "no dilations" },
        { "zero dilation", 2, { 1, 0 }, "Tanh", "dilation" },
        { "negative dilation", 2, { -4 }, "Tanh", "dilation" },
        { "unregistered activation", 2, { 1, 2 }, "tanh", "\"tanh\"" },
        { "huge dilation", 2, { 1, 1 << 30 }, "Tanh", "too large" },
        { "long warm-up", 1, std::vector<int32_t> (64, 1 << 16), "Tanh", "too large" },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.fault);
        // Channels are clamped to 1..16 so that a correctly sized vector is passed where one can
        // be. The refusal must then come from the configuration itself; with 1 << 30 channels the
        // count is for 16, so the weight-count message is expected.
        const auto count = weightCount (std::clamp (entry.channels, 1, 16), entry.dilations.size(), false);
        try
        {
            neural::convnet::ConvNet model (entry.channels, entry.dilations, false, entry.activation,
                                            std::vector<float> (count), 48000.0);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::exception& error)
        {
            // Only a fragment of the message is required, matched anywhere in what() of any
            // std::exception.
            EXPECT_NE (std::string (error.what()).find (entry.messagePart), std::string::npos) << error.what();
        }
    }
}

} // namespace
