/*
 * Tests PointwiseConv and DilatedConv on their own: the order in which loadWeights reads a flat
 * vector through a cursor, how many values it consumes, and the arithmetic of process. Weights
 * counting 1, 2, 3, … make each loaded value name the position it came from. PointwiseConv is a
 * weight matrix applied to each column, plus an optional bias. DilatedConv sums taps spaced by the
 * dilation over input columns.
 */
#include "neural/DilatedConv.h"
#include "neural/PointwiseConv.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// 1, 2, 3, ...: a weight's value tells where it was read from.
std::vector<float> countingWeights (size_t count)
{
    std::vector<float> weights (count);
    // iota starts at 1.0f, so the value at index n is n + 1.
    std::iota (weights.begin(), weights.end(), 1.0f);
    return weights;
}
} // namespace

// With 2 inputs, 3 outputs and a bias, it reads 6 weights row by row into a 3 x 2 matrix, then 3
// biases; the tenth value stays for the next reader.
TEST (PointwiseConv, readsWeightRowByRowThenBias)
{
    neural::PointwiseConv conv (2, 3, true);
    const auto weights = countingWeights (10);
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);

    EXPECT_EQ (cursor - weights.cbegin(), 9);
    EXPECT_EQ (conv.weightCount(), 9);
    Eigen::MatrixXf expectedWeight (3, 2);
    expectedWeight << 1, 2, 3, 4, 5, 6;
    EXPECT_EQ (conv.getWeight(), expectedWeight);
    EXPECT_EQ (conv.getBias(), Eigen::Vector3f (7, 8, 9));
}

TEST (PointwiseConv, mixesEveryColumnAndAddsTheBias)
{
    neural::PointwiseConv conv (2, 3, true);
    const auto weights = countingWeights (9);
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);

    Eigen::MatrixXf input (2, 2);
    input << 1, -1, 0.5f, 2;
    Eigen::MatrixXf expected (3, 2);
    // Each output column is weight times the input column plus the bias.
    expected << 1 * 1 + 2 * 0.5f + 7, 1 * -1 + 2 * 2 + 7, //
        3 * 1 + 4 * 0.5f + 8, 3 * -1 + 4 * 2 + 8, //
        5 * 1 + 6 * 0.5f + 9, 5 * -1 + 6 * 2 + 9;
    EXPECT_TRUE (conv.process (input).isApprox (expected));

    Eigen::MatrixXf into = Eigen::MatrixXf::Constant (3, 2, 100.0f);
    // processInto must overwrite the 100s, and addProcessedInto must add onto what is there,
    // giving twice the result.
    conv.processInto (input, into);
    EXPECT_TRUE (into.isApprox (expected));
    conv.addProcessedInto (input, into);
    EXPECT_TRUE (into.isApprox (2 * expected));
}

TEST (PointwiseConv, withoutBiasReadsOnlyTheWeight)
{
    // Without a bias exactly 4 values are consumed, and zero input must give zero output, so
    // nothing is added.
    neural::PointwiseConv conv (2, 2, false);
    const auto weights = countingWeights (4);
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);
    EXPECT_EQ (cursor, weights.cend());
    EXPECT_EQ (conv.process (Eigen::MatrixXf::Zero (2, 3)), Eigen::MatrixXf::Zero (2, 3));
}

TEST (DilatedConv, readsTapFastestThenInputThenOutputChannel)
{
    neural::DilatedConv conv;
    conv.configure (2, 2, 2, false, 1);
    const auto weights = countingWeights (8);
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);

    EXPECT_EQ (cursor, weights.cend());
    EXPECT_EQ (conv.weightCount(), 8);
    // (i, j, k) = (0,0,0), (0,0,1), (0,1,0), (0,1,1), (1,0,0), ...
    const auto& taps = conv.getTaps();
    // Weight n sits at output i, input j, tap k with n = 1 + 4i + 2j + k: the tap varies fastest.
    float expected = 1.0f;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ (taps[static_cast<size_t> (k)](i, j), expected++) << i << j << k;
    EXPECT_EQ (conv.getBias().size(), 0);
}

TEST (DilatedConv, convolvesCausallyAcrossTheDilation)
{
    neural::DilatedConv conv;
    // Three taps at dilation 4 with bias; the history is (3 - 1) x 4 = 8 frames.
    conv.configure (1, 1, 3, true, 4);
    const std::vector<float> weights { 2.0f, 3.0f, 5.0f, 0.25f };
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);
    EXPECT_EQ (cursor, weights.cend());
    EXPECT_EQ (conv.historyFrames(), 8);

    Eigen::MatrixXf input (1, 10);
    input << 1, 10, 100, 1000, 7, 70, 700, 7000, 11, 13;
    Eigen::MatrixXf output = Eigen::MatrixXf::Constant (1, 4, -1.0f);
    // As traced here, 8 is the input column of the first output's newest frame, 1 the frame count
    // and 2 the output column; every other output column must keep its -1.
    conv.process (input, output, 8, 1, 2);
    // tap 0 x column 0 + tap 1 x column 4 + tap 2 x column 8 + bias
    EXPECT_FLOAT_EQ (output (0, 2), 2 * 1 + 3 * 7 + 5 * 11 + 0.25f);
    EXPECT_EQ (output (0, 0), -1.0f);
    EXPECT_EQ (output (0, 1), -1.0f);
    EXPECT_EQ (output (0, 3), -1.0f);

    // Two frames from column 8 into output columns 0 and 1; the second uses columns 1, 5 and 9.
    conv.process (input, output, 8, 2, 0);
    EXPECT_FLOAT_EQ (output (0, 0), 2 * 1 + 3 * 7 + 5 * 11 + 0.25f);
    EXPECT_FLOAT_EQ (output (0, 1), 2 * 10 + 3 * 70 + 5 * 13 + 0.25f);
}

TEST (DilatedConv, withoutBiasAddsNothingAfterTheTaps)
{
    neural::DilatedConv conv;
    conv.configure (2, 1, 2, false, 1);
    const std::vector<float> weights { 1.0f, 2.0f, 3.0f, 4.0f, 99.0f };
    auto cursor = weights.cbegin();
    conv.loadWeights (cursor);
    // Two taps of one output and two inputs consume four values, leaving 99 under the cursor.
    EXPECT_EQ (*cursor, 99.0f);

    Eigen::MatrixXf input (2, 2);
    input << 1, 2, //
        3, 4;
    Eigen::MatrixXf output (1, 1);
    conv.process (input, output, 1, 1, 0);
    // tap 0 = [1 3] on column 0, tap 1 = [2 4] on column 1
    EXPECT_FLOAT_EQ (output (0, 0), 1 * 1 + 3 * 3 + 2 * 2 + 4 * 4);
}
