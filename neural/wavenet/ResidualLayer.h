#pragma once

#include "neural/DilatedConv.h"
#include "neural/PointwiseConv.h"
#include "neural/activations/Activation.h"
#include "neural/wavenet/FusedProduct.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::wavenet
{

// One residual layer of a WaveNet stack: a dilated convolution of the layer's
// input plus a mix of the condition, an activation (optionally gated by a
// sigmoid), whose result goes to the head and, mixed, back onto the input.
class ResidualLayer
{
public:
    // activation must be a registered instance (not owned). Scratch is sized for
    // maxFrames frames per process() call.
    ResidualLayer(int32_t channels, int32_t conditionSize, int32_t kernelSize, int32_t dilation,
                  activations::Activation* activation, bool gated, int32_t maxFrames);

    // Makes room for blocks of numFrames frames; allocates only for a count
    // larger than any before.
    void setFrameCount(int32_t numFrames);

    // n = condition's column count (at most the frame count last set).
    // Adds the layer's activations (top `channels` rows) to headInput and writes
    // output columns [outputStart, outputStart + n) = input columns
    // [inputStart, inputStart + n) + the mixed activations. input needs
    // historyFrames() columns before inputStart. Allocates nothing.
    void process(const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition,
                 Eigen::Ref<Eigen::MatrixXf> headInput, Eigen::Ref<Eigen::MatrixXf> output, int32_t inputStart,
                 int32_t outputStart);

    // Order: conv, inputMixin, outputMix.
    void loadWeights(std::vector<float>::const_iterator& weights);
    int64_t weightCount() const noexcept;
    int32_t historyFrames() const noexcept { return conv.historyFrames(); }

private:
    // Eigen's products, for channel counts the fused kernel does not take.
    void processWithEigen(const Eigen::Ref<const Eigen::MatrixXf>& input,
                          const Eigen::Ref<const Eigen::MatrixXf>& condition, int32_t inputStart, int32_t numFrames);

    DilatedConv conv;
    PointwiseConv inputMixin;
    PointwiseConv outputMix;
    Eigen::MatrixXf z; // scratch: 2 x channels rows when gated, else channels
    activations::Activation* activation;
    activations::Activation* gate; // the registered "Sigmoid", when gated
    bool gated;
    int32_t channels;
    bool fused; // both products fit fusedProduct()
    std::vector<ProductTerm> convTerms; // one per tap, then the condition mix
};

} // namespace neural::wavenet
