#include "neural/wavenet/ResidualLayer.h"

namespace neural::wavenet
{

ResidualLayer::ResidualLayer(int32_t channels, int32_t conditionSize, int32_t kernelSize, int32_t dilation,
                             activations::Activation* activation, bool gated, int32_t maxFrames)
    : inputMixin(conditionSize, gated ? 2 * channels : channels, false),
      outputMix(channels, channels, true),
      z(Eigen::MatrixXf::Zero(gated ? 2 * channels : channels, maxFrames)),
      activation(activation),
      // The registry never changes, so looking the gate up once is the same as
      // looking it up on every call.
      gate(gated ? activations::Activation::findByName("Sigmoid") : nullptr),
      gated(gated),
      channels(channels)
{
    conv.configure(channels, gated ? 2 * channels : channels, kernelSize, true, dilation);
}

void ResidualLayer::setFrameCount(int32_t numFrames)
{
    if (numFrames > z.cols())
        z.setZero(z.rows(), numFrames);
}

void ResidualLayer::process(const Eigen::Ref<const Eigen::MatrixXf>& input,
                            const Eigen::Ref<const Eigen::MatrixXf>& condition, Eigen::Ref<Eigen::MatrixXf> headInput,
                            Eigen::Ref<Eigen::MatrixXf> output, int32_t inputStart, int32_t outputStart)
{
    const auto numFrames = static_cast<int32_t>(condition.cols());
    auto mixed = z.leftCols(numFrames);
    conv.process(input, mixed, inputStart, numFrames, 0);
    inputMixin.addProcessedInto(condition, mixed);

    if (gated)
    {
        activation->applyToMatrix(z.block(0, 0, channels, numFrames));
        gate->applyToMatrix(z.block(channels, 0, channels, numFrames));
        z.block(0, 0, channels, numFrames).array() *= z.block(channels, 0, channels, numFrames).array();
    }
    else
    {
        activation->applyToMatrix(mixed);
    }

    const auto activations = z.block(0, 0, channels, numFrames);
    headInput += activations;
    auto target = output.middleCols(outputStart, numFrames);
    outputMix.processInto(activations, target);
    target += input.middleCols(inputStart, numFrames);
}

void ResidualLayer::loadWeights(std::vector<float>::const_iterator& weights)
{
    conv.loadWeights(weights);
    inputMixin.loadWeights(weights);
    outputMix.loadWeights(weights);
}

int64_t ResidualLayer::weightCount() const noexcept
{
    return conv.weightCount() + inputMixin.weightCount() + outputMix.weightCount();
}

} // namespace neural::wavenet
