#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::lstm
{

// One long short-term memory layer, stepped one sample at a time. Gate rows in
// order: input, forget, candidate cell value, output.
class LSTMLayer
{
public:
    using WeightCursor = std::vector<float>::const_iterator;

    // Reads, from the cursor: weight rows (4H rows of I + H values), bias (4H),
    // initial hidden state (H), initial cell state (H). The caller makes sure
    // that many weights remain; sizes must be at least 1.
    LSTMLayer (int32_t inputSize, int32_t hiddenSize, WeightCursor& weights);

    // Advances the layer by one sample; input has I entries. Allocates nothing.
    void step (const Eigen::Ref<const Eigen::VectorXf>& layerInput);

    // The hidden state after the last step (the stored initial state before).
    auto hiddenState() const { return stateVector.tail (hiddenSize); }

private:
    int32_t inputSize;
    int32_t hiddenSize;
    Eigen::MatrixXf weight; // 4H x (I + H): columns [0, I) input, [I, I + H) hidden state
    Eigen::VectorXf bias; // 4H
    Eigen::VectorXf stateVector; // [0, I) current input, [I, I + H) hidden state
    Eigen::VectorXf gateValues; // 4H, scratch
    Eigen::VectorXf cellState; // H
};

} // namespace neural::lstm
