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
      channels(channels),
      fused(fusedProductSupports(gated ? 2 * channels : channels) && fusedProductSupports(channels)),
      convTerms(static_cast<size_t>(kernelSize) + 1)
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
    if (fused)
    {
        // The taps, the condition mix and the bias in one pass over the block.
        const auto& taps = conv.getTaps();
        const auto kernel = static_cast<int32_t>(taps.size());
        for (int32_t k = 0; k < kernel; ++k)
        {
            const int64_t column = inputStart + static_cast<int64_t>(k + 1 - kernel) * conv.getDilation();
            convTerms[static_cast<size_t>(k)] = { taps[static_cast<size_t>(k)].data(), channels,
                                                  input.data() + column * input.outerStride(), input.outerStride() };
        }
        convTerms.back() = { inputMixin.getWeight().data(), static_cast<int32_t>(condition.rows()), condition.data(),
                             condition.outerStride() };
        fusedProduct(static_cast<int32_t>(z.rows()), conv.getBias().data(), nullptr, 0, convTerms.data(),
                     kernel + 1, z.data(), z.outerStride(), numFrames);
    }
    else
    {
        processWithEigen(input, condition, inputStart, numFrames);
    }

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
    if (fused)
    {
        const ProductTerm mix { outputMix.getWeight().data(), channels, z.data(), z.outerStride() };
        fusedProduct(channels, outputMix.getBias().data(), input.data() + inputStart * input.outerStride(),
                     input.outerStride(), &mix, 1, output.data() + outputStart * output.outerStride(),
                     output.outerStride(), numFrames);
    }
    else
    {
        auto target = output.middleCols(outputStart, numFrames);
        outputMix.processInto(activations, target);
        target += input.middleCols(inputStart, numFrames);
    }
}

void ResidualLayer::processWithEigen(const Eigen::Ref<const Eigen::MatrixXf>& input,
                                     const Eigen::Ref<const Eigen::MatrixXf>& condition, int32_t inputStart,
                                     int32_t numFrames)
{
    auto mixed = z.leftCols(numFrames);
    conv.process(input, mixed, inputStart, numFrames, 0);
    inputMixin.addProcessedInto(condition, mixed);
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
