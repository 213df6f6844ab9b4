#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::convnet
{

// Batch normalisation folded into one scale and offset per channel.
class BatchNormStage
{
public:
    using WeightCursor = std::vector<float>::const_iterator;

    // The number of values the constructor reads: 4 x channels + 1.
    static int64_t weightCount (int64_t channels) { return 4 * channels + 1; }

    // Reads running mean, running variance, weight, bias (channels values
    // each) and eps; scale = weight / sqrt(eps + variance), offset = bias -
    // mean x scale. The caller makes sure weightCount() values remain.
    BatchNormStage (int32_t channels, WeightCursor& weights);

    // x = x * scale + offset for every row of columns [start, end).
    void process (Eigen::MatrixXf& values, int32_t start, int32_t end) const;

    const Eigen::VectorXf& getScale() const noexcept { return scale; }
    const Eigen::VectorXf& getOffset() const noexcept { return offset; }

private:
    Eigen::VectorXf scale;
    Eigen::VectorXf offset;
};

} // namespace neural::convnet
