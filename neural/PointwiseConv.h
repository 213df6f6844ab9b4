#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural
{

// A one-by-one convolution: a matrix that mixes the channels of every frame
// independently (rows are channels, columns frames), with an optional bias.
class PointwiseConv
{
public:
    PointwiseConv (int32_t inChannels, int32_t outChannels, bool hasBias);

    // Reads weight row by row (for each output channel, one value per input
    // channel), then the outChannels bias values when the layer has a bias.
    // The caller makes sure weightCount() values remain.
    void loadWeights (std::vector<float>::const_iterator& weights);

    // weight * input, plus the bias in every column. Allocates the result.
    Eigen::MatrixXf process (const Eigen::Ref<const Eigen::MatrixXf>& input) const;

    // The same into storage the caller keeps: output = weight * input (+ bias).
    // output has outChannels rows and input's column count and must not overlap
    // input. Allocates nothing.
    void processInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const;

    // output += weight * input (+ bias); otherwise as processInto().
    void addProcessedInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const;

    int32_t inChannels() const noexcept { return static_cast<int32_t> (weight.cols()); }
    int32_t outChannels() const noexcept { return static_cast<int32_t> (weight.rows()); }
    bool getHasBias() const noexcept { return hasBias; }
    // The number of values loadWeights() reads.
    int64_t weightCount() const noexcept;

    const Eigen::MatrixXf& getWeight() const noexcept { return weight; }
    const Eigen::VectorXf& getBias() const noexcept { return bias; }

private:
    Eigen::MatrixXf weight; // outChannels x inChannels
    Eigen::VectorXf bias; // outChannels entries when hasBias, else empty
    bool hasBias;
};

} // namespace neural
