/*
 * Checks the LSTM model. weightCount reproduces the layout the constructor expects, and the tests
 * cover the gate order and the stored initial state on the first sample, zero-layer pass-through,
 * head bias, block independence, ignored trailing weights and refusal of impossible shapes.
 * Expected values are computed in float with a local sigmoid, so the comparisons can be tight.
 */
#include "neural/lstm/LSTM.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

using vexmire_test::runInBlocks;
using vexmire_test::runInOneBlock;

// The count is hiddenSize head weights plus one head bias. Each layer adds four gate matrices of
// hiddenSize × (layer input + hiddenSize) and 6 × hiddenSize more, which are four bias blocks plus
// the initial hidden and cell state. For (1, 16) that is 17 + 1088 + 96 = 1201.
size_t weightCount (int32_t numLayers, int32_t hiddenSize)
{
    size_t count = static_cast<size_t> (hiddenSize) + 1;
    for (int32_t layer = 0; layer < numLayers; ++layer)
    {
        const size_t layerInput = layer == 0 ? 1 : static_cast<size_t> (hiddenSize);
        count += 4 * static_cast<size_t> (hiddenSize) * (layerInput + hiddenSize) + 6 * static_cast<size_t> (hiddenSize);
    }
    return count;
}

float sigmoid (float value)
{
    return 1.0f / (1.0f + std::exp (-value));
}

TEST (Lstm, weightCountOfOneLayerOfSixteen)
{
    EXPECT_EQ (weightCount (1, 16), 1201u);
    // Exactly 1201 is accepted and one fewer is refused. Extra weights are allowed, as a later
    // test shows.
    EXPECT_NO_THROW (neural::lstm::LSTM (1, 1, 16, std::vector<float> (1201), 48000.0));
    EXPECT_THROW (neural::lstm::LSTM (1, 1, 16, std::vector<float> (1200), 48000.0), std::invalid_argument);
}

TEST (Lstm, zeroLayersPassInputThroughAsFloat)
{
    // With zero layers the output is the input rounded to float, and the head weights, including
    // 3.0, have no effect.
    neural::lstm::LSTM model (0, 1, 2, { 0.5f, 0.5f, 3.0f }, 48000.0);
    const std::vector<double> signal { 0.1, -0.7, 1e-3 };
    const auto output = runInOneBlock (model, signal);
    for (size_t i = 0; i < signal.size(); ++i)
        EXPECT_EQ (output[i], static_cast<double> (static_cast<float> (signal[i])));
    EXPECT_EQ (model.getWarmUpSampleCount(), 0);
}

TEST (Lstm, allZeroLayerOutputsTheHeadBias)
{
    // With every weight zero, the gates are 0.5 and the candidate is 0, so the cell and hidden
    // state stay at 0 and every sample outputs the head bias 0.75.
    std::vector<float> weights (weightCount (1, 3), 0.0f);
    weights.back() = 0.75f;
    neural::lstm::LSTM model (1, 1, 3, weights, 48000.0);
    EXPECT_EQ (runInOneBlock (model, { 1.0, -0.5, 0.25 }), (std::vector<double> (3, 0.75)));
}

// One layer of hidden size 1: weight rows (input gate, forget gate, candidate,
// output gate) x (input, hidden), bias, initial hidden, initial cell, head.
TEST (Lstm, firstOutputFollowsGateOrderAndStoredInitialState)
{
    const float x = 0.5f;
    const float h0 = 0.3f;
    const float c0 = -0.8f;
    const std::vector<float> weights {
        0.1f, 0.2f, // input gate
        -0.3f, 0.4f, // forget gate
        0.5f, -0.6f, // candidate
        0.7f, 0.8f, // output gate
        0.01f, 0.02f, 0.03f, 0.04f, // bias
        h0, c0,
        2.0f, 0.25f, // head weight, head bias
    };
    // The gate arguments are 0.12, -0.01, 0.10 and 0.63 in the order input, forget, candidate,
    // output.
    const float inputGate = sigmoid (0.1f * x + 0.2f * h0 + 0.01f);
    const float forgetGate = sigmoid (-0.3f * x + 0.4f * h0 + 0.02f);
    const float candidate = std::tanh (0.5f * x - 0.6f * h0 + 0.03f);
    const float outputGate = sigmoid (0.7f * x + 0.8f * h0 + 0.04f);
    const float cell = inputGate * candidate + forgetGate * c0;
    const float expected = 2.0f * outputGate * std::tanh (cell) + 0.25f;

    neural::lstm::LSTM model (1, 1, 1, weights, 48000.0);
    EXPECT_NEAR (runInOneBlock (model, { x })[0], expected, 1e-6);

    // Indices 12 and 13 hold h0 and c0. Zeroing them must move the first output by more than 1e-3,
    // which shows the stored state is used instead of zeros.
    std::vector<float> zeroState = weights;
    zeroState[12] = 0.0f;
    zeroState[13] = 0.0f;
    neural::lstm::LSTM fromZero (1, 1, 1, zeroState, 48000.0);
    EXPECT_GT (std::abs (runInOneBlock (fromZero, { x })[0] - expected), 1e-3);
}

TEST (Lstm, blockSplitDoesNotChangeOutput)
{
    // Two layers of 5 need 6 + 150 + 230 = 386 weights.
    const auto weights = vexmire_test::randomWeights (weightCount (2, 5), 21);
    const auto signal = vexmire_test::randomSignal (600, 22);
    neural::lstm::LSTM whole (2, 1, 5, weights, 48000.0);
    const auto expected = runInOneBlock (whole, signal);
    neural::lstm::LSTM blocked (2, 1, 5, weights, 48000.0);
    EXPECT_EQ (runInBlocks (blocked, signal, { 1, 7, 64, 33 }), expected);
}

TEST (Lstm, extraWeightsAreIgnored)
{
    const auto weights = vexmire_test::randomWeights (weightCount (2, 4), 31);
    auto longer = weights;
    // Trailing weights beyond the expected count must leave the output bit for bit the same.
    longer.insert (longer.end(), { 9.0f, -9.0f, 1.0f });
    const auto signal = vexmire_test::randomSignal (100, 32);
    neural::lstm::LSTM exact (2, 1, 4, weights, 48000.0);
    neural::lstm::LSTM withExtra (2, 1, 4, longer, 48000.0);
    EXPECT_EQ (runInOneBlock (withExtra, signal), runInOneBlock (exact, signal));
}

TEST (Lstm, impossibleConfigurationsAreRefusedBeforeReading)
{
    struct Case
    {
        int32_t numLayers;
        int32_t inputSize;
        int32_t hiddenSize;
        size_t weights;
    };
    // Each case must throw invalid_argument. These are a count one short, a negative layer count,
    // input sizes other than 1, a hidden size of zero or below, and sizes of 1 << 30 against only
    // 1000 weights. EXPECT_THROW fails if some other exception, such as bad_alloc, escapes
    // instead.
    const Case cases[] = {
        { 2, 1, 4, weightCount (2, 4) - 1 },
        { -1, 1, 4, 100 },
        { 1, 0, 4, 1000 },
        { 1, 2, 4, 1000 },
        { 1, 1, 0, 1000 },
        { 1, 1, -3, 1000 },
        { 1, 1, 1 << 30, 1000 },
        { 1 << 30, 1, 1, 1000 },
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (::testing::Message() << refused.numLayers << " " << refused.inputSize << " "
                                           << refused.hiddenSize << " " << refused.weights);
        EXPECT_THROW (neural::lstm::LSTM (refused.numLayers, refused.inputSize, refused.hiddenSize,
                                          std::vector<float> (refused.weights), 48000.0),
                      std::invalid_argument);
    }
}

} // namespace
