#pragma once

#include "neural/DSP.h"
#include "neural/lstm/LSTMLayer.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::lstm
{

// The "LSTM" architecture: a stack of LSTM layers run sample by sample and a
// linear head on the last layer's hidden state. Not warmed up: the first
// sample sees the initial states stored in the weight list. Its state moves
// on with every sample processed, so advance() has nothing to do.
class LSTM : public DSP
{
public:
    // Weights per layer: weight rows, bias, initial hidden state, initial cell
    // state; then the head weights (H) and the head bias. Weights beyond that
    // count are ignored. Throws std::invalid_argument, before reading any
    // weight, for a negative layer count, an input size other than 1, a hidden
    // size below 1 or a list shorter than the configuration needs.
    LSTM (int32_t numLayers, int32_t inputSize, int32_t hiddenSize, const std::vector<float>& weights,
          double expectedSampleRate);

    // Reads input[j] before writing output[j]; allocates nothing.
    void processSamples (double* input, double* output, int32_t numFrames) override;

private:
    Eigen::VectorXf headWeight;
    float headBias = 0.0f;
    std::vector<LSTMLayer> layers;
    Eigen::VectorXf inputVector;
};

} // namespace neural::lstm
