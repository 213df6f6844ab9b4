#include "neural/convnet/DilatedBlock.h"

namespace neural::convnet
{

namespace
{

constexpr int32_t kernelSize = 2;

} // namespace

int64_t DilatedBlock::weightCount(int64_t inChannels, int64_t channels, bool useBatchNorm)
{
    const int64_t convWeights = kernelSize * channels * inChannels;
    return convWeights + (useBatchNorm ? BatchNormStage::weightCount(channels) : channels);
}

DilatedBlock::DilatedBlock(int32_t inChannels, int32_t channels, int32_t dilation, bool useBatchNorm,
                           activations::Activation* activation, WeightCursor& weights)
    : useBatchNorm(useBatchNorm), activation(activation)
{
    conv.configure(inChannels, channels, kernelSize, !useBatchNorm, dilation);
    conv.loadWeights(weights);
    if (useBatchNorm)
        norm.emplace(channels, weights);
}

void DilatedBlock::process(const Eigen::MatrixXf& blockInput, Eigen::MatrixXf& blockOutput, int32_t start,
                           int32_t numFrames) const
{
    conv.process(blockInput, blockOutput, start, numFrames, start);
    if (useBatchNorm)
        norm->process(blockOutput, start, start + numFrames);
    activation->applyToMatrix(blockOutput.middleCols(start, numFrames));
}

} // namespace neural::convnet
