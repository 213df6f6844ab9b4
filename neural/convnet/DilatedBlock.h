#pragma once

#include "neural/DilatedConv.h"
#include "neural/WeightCount.h"
#include "neural/activations/Activation.h"
#include "neural/convnet/BatchNormStage.h"

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <vector>

namespace neural::convnet
{

// One ConvNet block: a causal convolution over the current frame and the frame
// `dilation` earlier, an optional batch normalisation and an activation.
class DilatedBlock
{
public:
    using WeightCursor = std::vector<float>::const_iterator;

    // Adds the number of weights one block reads.
    static void countWeights (WeightCount& count, int64_t inChannels, int64_t channels, bool useBatchNorm);

    // Reads the convolution (with a bias only without batch normalisation),
    // then the batch normalisation values. activation is a registered
    // instance, not owned. The caller makes sure weightCount() values remain.
    DilatedBlock (int32_t inChannels, int32_t channels, int32_t dilation, bool useBatchNorm,
                  activations::Activation* activation, WeightCursor& weights);

    // Output columns [start, start + numFrames) from the input columns ending
    // at the same times; the input holds `dilation` columns of history before
    // start. Allocates nothing.
    void process (const Eigen::MatrixXf& blockInput, Eigen::MatrixXf& blockOutput, int32_t start,
                  int32_t numFrames) const;

    int32_t outputChannels() const noexcept { return conv.kernelSize() > 0 ? conv.outChannels() : 0; }
    int32_t getDilation() const noexcept { return conv.getDilation(); }

private:
    DilatedConv conv;
    std::optional<BatchNormStage> norm; // only with batch normalisation
    bool useBatchNorm;
    activations::Activation* activation;
};

} // namespace neural::convnet
