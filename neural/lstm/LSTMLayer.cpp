/*
 * Holds one layer's weights and running state. Each step writes the input into the front of
 * stateVector, next to the previous hidden state, so one matrix product gives the pre-activations
 * of all four gates. The cell state is then updated, and the new hidden state overwrites the old
 * one in place.
 */
#include "neural/lstm/LSTMLayer.h"

#include <cmath>

namespace neural::lstm
{

namespace
{

float sigmoid (float value)
{
    return 1.0f / (1.0f + std::exp (-value));
}

void readInto (Eigen::Ref<Eigen::VectorXf> destination, LSTMLayer::WeightCursor& weights)
{
    for (Eigen::Index i = 0; i < destination.size(); ++i)
        destination[i] = *weights++;
}

} // namespace

LSTMLayer::LSTMLayer (int32_t inputSize, int32_t hiddenSize, WeightCursor& weights)
    : inputSize (inputSize),
      hiddenSize (hiddenSize),
      weight (4 * hiddenSize, inputSize + hiddenSize),
      bias (4 * hiddenSize),
      stateVector (Eigen::VectorXf::Zero (inputSize + hiddenSize)),
      gateValues (Eigen::VectorXf::Zero (4 * hiddenSize)),
      cellState (hiddenSize)
{
    // The weights are read row by row, so all I + H values of gate row 0 come first.
    for (Eigen::Index row = 0; row < weight.rows(); ++row)
        for (Eigen::Index column = 0; column < weight.cols(); ++column)
            weight (row, column) = *weights++;
    readInto (bias, weights);
    // The initial hidden state goes straight into the tail of stateVector, where the first step
    // reads it as the previous state.
    readInto (stateVector.tail (hiddenSize), weights);
    readInto (cellState, weights);
}

void LSTMLayer::step (const Eigen::Ref<const Eigen::VectorXf>& layerInput)
{
    const int32_t h = hiddenSize;
    // The tail still holds the previous hidden state, so the product below mixes the new input
    // with it.
    stateVector.head (inputSize) = layerInput;
    gateValues.noalias() = weight * stateVector;
    gateValues += bias;
    for (int32_t k = 0; k < h; ++k)
    {
        const float inputGate = sigmoid (gateValues[k]);
        const float forgetGate = sigmoid (gateValues[h + k]);
        const float candidate = std::tanh (gateValues[2 * h + k]);
        // Every cell value must be updated before the next loop, which reads the new cell state.
        cellState[k] = inputGate * candidate + forgetGate * cellState[k];
    }
    for (int32_t k = 0; k < h; ++k)
        stateVector[inputSize + k] = sigmoid (gateValues[3 * h + k]) * std::tanh (cellState[k]);
}

} // namespace neural::lstm
