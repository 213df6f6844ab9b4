#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::convnet
{

// The ConvNet's linear head: one output sample from the last block's channels.
class OutputHead
{
public:
    using WeightCursor = std::vector<float>::const_iterator;

    // Reads weight (channels values), then bias. The caller makes sure
    // channels + 1 values remain.
    OutputHead (int32_t channels, WeightCursor& weights);

    // weight . column + bias.
    float apply (const Eigen::Ref<const Eigen::VectorXf>& column) const { return weight.dot (column) + bias; }

private:
    Eigen::VectorXf weight;
    float bias = 0.0f;
};

} // namespace neural::convnet
