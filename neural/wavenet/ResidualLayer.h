#pragma once

#include "neural/DilatedConv.h"
#include "neural/PointwiseConv.h"
#include "neural/activations/Activation.h"
#include "neural/kernels/Kernels.h"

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
    // activation must be a registered instance (not owned).
    ResidualLayer (int32_t channels, int32_t conditionSize, int32_t kernelSize, int32_t dilation,
                   activations::Activation* activation, bool gated);

    // n = condition's column count. Adds the layer's activations (top
    // `channels` rows) to headInput and writes output columns
    // [outputStart, outputStart + n) = input columns [inputStart, inputStart + n)
    // + the mixed activations. input needs historyFrames() columns before
    // inputStart. scratch holds at least scratchRows() × n floats, which the
    // call overwrites; the layers of a model share it. Allocates nothing.
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition,
                  Eigen::Ref<Eigen::MatrixXf> headInput, Eigen::Ref<Eigen::MatrixXf> output, int32_t inputStart,
                  int32_t outputStart, float* scratch);

    // Rows of the scratch: 2 × channels when gated, else channels.
    int32_t scratchRows() const noexcept { return gated ? 2 * channels : channels; }

    // Order: conv, inputMixin, outputMix.
    void loadWeights (std::vector<float>::const_iterator& weights);
    int64_t weightCount() const noexcept;
    int32_t historyFrames() const noexcept { return conv.historyFrames(); }

private:
    // Eigen's products, for channel counts the fused kernel does not take.
    void processWithEigen (const Eigen::Ref<const Eigen::MatrixXf>& input,
                           const Eigen::Ref<const Eigen::MatrixXf>& condition, int32_t inputStart,
                           Eigen::Ref<Eigen::MatrixXf> mixed);

    DilatedConv conv;
    PointwiseConv inputMixin;
    PointwiseConv outputMix;
    activations::Activation* activation;
    activations::Activation* gate; // the registered "Sigmoid", when gated
    bool gated;
    int32_t channels;
    // Chosen when the layer is built, for the instruction set the machine runs.
    const kernels::KernelTable* kernels;
    bool fused; // both products fit the fused-product kernel
    bool tanhKernel; // the activation is the registered "Tanh", run by the kernels
    std::vector<kernels::ProductTerm> convTerms; // one per tap, then the condition mix
};

} // namespace neural::wavenet
