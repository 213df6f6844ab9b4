/*
 * Wires one block's stages in a fixed order. The convolution reads its weights first, then the
 * optional batch normalisation reads its own. At run time the convolution's output is normalised
 * and then activated in place inside the output matrix.
 */
#include "neural/convnet/DilatedBlock.h"

namespace neural::convnet
{

namespace
{

constexpr int32_t kernelSize = 2;

} // namespace

void DilatedBlock::countWeights (WeightCount& count, int64_t inChannels, int64_t channels, bool useBatchNorm)
{
    // Example: 2 taps, 16 channels and 1 input channel give 32 convolution weights.
    count.add (kernelSize, channels, inChannels);
    if (useBatchNorm)
        count.add (BatchNormStage::weightCount (channels));
    else
        count.add (channels); // conv bias
}

DilatedBlock::DilatedBlock (int32_t inChannels, int32_t channels, int32_t dilation, bool useBatchNorm,
                            activations::Activation* activation, WeightCursor& weights)
    : useBatchNorm (useBatchNorm), activation (activation)
{
    // The bias flag is the inverse of useBatchNorm, matching countWeights.
    conv.configure (inChannels, channels, kernelSize, ! useBatchNorm, dilation);
    conv.loadWeights (weights);
    if (useBatchNorm)
        norm.emplace (channels, weights);
}

void DilatedBlock::process (const Eigen::MatrixXf& blockInput, Eigen::MatrixXf& blockOutput, int32_t start,
                            int32_t numFrames) const
{
    // Input and output columns start at the same index, keeping the matrices aligned in time.
    conv.process (blockInput, blockOutput, start, numFrames, start);
    if (useBatchNorm)
        norm->process (blockOutput, start, start + numFrames);
    activation->applyToMatrix (blockOutput.middleCols (start, numFrames));
}

} // namespace neural::convnet
