#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural
{

// A causal dilated convolution over time (rows are channels, columns frames):
// kernelSize taps, each an outChannels x inChannels matrix, applied to frames
// `dilation` apart, plus an optional bias. Tap k sees the frame
// (kernelSize - 1 - k) * dilation frames before the current one, so the last
// tap sees the current frame. It keeps no history: the caller's input matrix
// holds the past frames.
class DilatedConv
{
public:
    // No taps, no bias, dilation 1.
    DilatedConv() = default;

    // kernelSize and dilation must be at least 1 (the owning network checks).
    void configure (int32_t inChannels, int32_t outChannels, int32_t kernelSize, bool hasBias, int32_t dilation);

    // For each output channel i, each input channel j, each tap k: tap k's
    // (i, j), the tap varying fastest; then the bias entries, if any. The caller
    // makes sure weightCount() values remain.
    void loadWeights (std::vector<float>::const_iterator& weights);

    // Output column outputStart + t = sum over k of tap k * input column
    // (inputStart + t - (K - 1 - k) * dilation), plus the bias, for t from 0 to
    // numColumns - 1. The caller guarantees inputStart - historyFrames() >= 0,
    // that both matrices are wide enough and that they do not overlap.
    // Allocates nothing.
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output,
                  int32_t inputStart, int32_t numColumns, int32_t outputStart) const;

    // Frames of history needed before the first computed frame.
    int32_t historyFrames() const noexcept;
    int32_t getDilation() const noexcept { return dilation; }
    int32_t kernelSize() const noexcept { return static_cast<int32_t> (taps.size()); }
    int32_t outChannels() const noexcept { return outChannelCount; }
    int32_t inChannels() const noexcept { return inChannelCount; }
    // The number of values loadWeights() reads.
    int64_t weightCount() const noexcept;

    const std::vector<Eigen::MatrixXf>& getTaps() const noexcept { return taps; }
    const Eigen::VectorXf& getBias() const noexcept { return bias; }

private:
    std::vector<Eigen::MatrixXf> taps;
    Eigen::VectorXf bias; // empty for no bias
    int32_t dilation = 1;
    int32_t inChannelCount = 0;
    int32_t outChannelCount = 0;
};

} // namespace neural
