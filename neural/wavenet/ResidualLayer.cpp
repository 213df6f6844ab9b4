/*
 * Computes one residual layer over a chunk. z is the sum of the dilated convolution's taps, the
 * condition mix and the conv bias. The activation (gated by a sigmoid when configured) is applied,
 * the result is added to headInput, and output = input + the output mix of the activations. z
 * lives in the caller's scratch, column-major with scratchRows() rows per column. When both row
 * counts suit the fused-product kernel, the taps and the condition become one list of ProductTerms
 * in convTerms for a single kernel call; otherwise Eigen's products fill z. Tanh can be folded
 * into the product or into a single activate-and-add pass.
 */
#include "neural/wavenet/ResidualLayer.h"

#include "neural/activations/ActivationTanh.h"

namespace neural::wavenet
{

ResidualLayer::ResidualLayer (int32_t channels, int32_t conditionSize, int32_t kernelSize, int32_t dilation,
                              activations::Activation* activation, bool gated)
    : inputMixin (conditionSize, gated ? 2 * channels : channels, false),
      outputMix (channels, channels, true),
      activation (activation),
      // The registry never changes, so looking the gate up once is the same as
      // looking it up on every call.
      gate (gated ? activations::Activation::findByName ("Sigmoid") : nullptr),
      gated (gated),
      channels (channels),
      kernels (&kernels::activeKernels()),
      fused (kernels::fusedProductSupports (gated ? 2 * channels : channels) && kernels::fusedProductSupports (channels)),
      tanhKernel (! gated && dynamic_cast<activations::ActivationTanh*> (activation) != nullptr),
      convTerms (static_cast<size_t> (kernelSize) + 1)
{
    conv.configure (channels, gated ? 2 * channels : channels, kernelSize, true, dilation);
}

void ResidualLayer::process (const Eigen::Ref<const Eigen::MatrixXf>& input,
                             const Eigen::Ref<const Eigen::MatrixXf>& condition, Eigen::Ref<Eigen::MatrixXf> headInput,
                             Eigen::Ref<Eigen::MatrixXf> output, int32_t inputStart, int32_t outputStart,
                             float* scratch)
{
    const auto numFrames = static_cast<int32_t> (condition.cols());
    const int32_t rows = scratchRows();
    // z's column stride is rows. When gated, the activations occupy only the top channels rows of
    // each column.
    Eigen::Map<Eigen::MatrixXf> z (scratch, rows, numFrames);
    const auto activations = z.block (0, 0, channels, numFrames);
    // tanhAccumulate treats headInput as one flat run of channels × numFrames floats, which holds
    // only when its columns are packed.
    const bool headContiguous = headInput.outerStride() == channels;
    const bool activatesInProduct = tanhKernel && kernels->fusedProductTanh != nullptr;
    if (fused)
    {
        // The taps, the condition mix and the bias in one pass over the block,
        // with the activation and the head sum in its last step where the
        // kernels have them.
        const auto& taps = conv.getTaps();
        const auto kernel = static_cast<int32_t> (taps.size());
        for (int32_t k = 0; k < kernel; ++k)
        {
            // Tap k reads the column (kernel - 1 - k) * dilation before inputStart. For example,
            // kernel 3, dilation 4 and inputStart 8 read columns 0, 4 and 8, so the earlier taps
            // reach into the history.
            const int64_t column = inputStart + static_cast<int64_t> (k + 1 - kernel) * conv.getDilation();
            convTerms[static_cast<size_t> (k)] = { taps[static_cast<size_t> (k)].data(), channels,
                                                   input.data() + column * input.outerStride(), input.outerStride() };
        }
        // The last term adds the condition mix. Its depth is the condition's row count.
        convTerms.back() = { inputMixin.getWeight().data(), static_cast<int32_t> (condition.rows()), condition.data(),
                             condition.outerStride() };
        if (activatesInProduct)
            kernels->fusedProductTanh (rows, conv.getBias().data(), convTerms.data(), kernel + 1, scratch, rows,
                                       headInput.data(), headInput.outerStride(), numFrames);
        else
            kernels->fusedProduct (rows, conv.getBias().data(), nullptr, 0, convTerms.data(), kernel + 1, scratch,
                                   rows, numFrames);
    }
    else
    {
        processWithEigen (input, condition, inputStart, z);
    }

    // The fused tanh product has already activated and added to the head.
    const bool activated = fused && activatesInProduct;
    if (! activated && tanhKernel && headContiguous)
    {
        // The activation and the head sum in one contiguous pass.
        kernels->tanhAccumulate (scratch, headInput.data(), channels * numFrames);
    }
    else if (! activated && gated)
    {
        // The top and the bottom half of every column, as the row-block forms do.
        for (int32_t column = 0; column < numFrames; ++column)
        {
            activation->applyInPlace (scratch + static_cast<int64_t> (column) * rows, channels);
            gate->applyInPlace (scratch + static_cast<int64_t> (column) * rows + channels, channels);
        }
        // The gated result ends up in the top rows, which is what `activations` views.
        z.topRows (channels).array() *= z.bottomRows (channels).array();
        headInput += activations;
    }
    else if (! activated)
    {
        // Non-gated and not handled above, so the whole block is activated in one call.
        activation->applyInPlace (scratch, channels * numFrames);
        headInput += activations;
    }

    if (fused)
    {
        // Depth channels with column stride rows, so the mix reads only the top half when gated.
        const kernels::ProductTerm mix { outputMix.getWeight().data(), channels, scratch, rows };
        // The input columns from inputStart are the addend, so the residual sum is formed inside
        // the product: output = bias + input + mix.
        kernels->fusedProduct (channels, outputMix.getBias().data(), input.data() + inputStart * input.outerStride(),
                               input.outerStride(), &mix, 1, output.data() + outputStart * output.outerStride(),
                               output.outerStride(), numFrames);
    }
    else
    {
        auto target = output.middleCols (outputStart, numFrames);
        outputMix.processInto (activations, target);
        target += input.middleCols (inputStart, numFrames);
    }
}

void ResidualLayer::processWithEigen (const Eigen::Ref<const Eigen::MatrixXf>& input,
                                      const Eigen::Ref<const Eigen::MatrixXf>& condition, int32_t inputStart,
                                      Eigen::Ref<Eigen::MatrixXf> mixed)
{
    // The convolution writes z for the chunk starting at inputStart; the condition mix is then
    // added on top.
    conv.process (input, mixed, inputStart, static_cast<int32_t> (mixed.cols()), 0);
    inputMixin.addProcessedInto (condition, mixed);
}

void ResidualLayer::loadWeights (std::vector<float>::const_iterator& weights)
{
    // Same order as the sizes summed in weightCount.
    conv.loadWeights (weights);
    inputMixin.loadWeights (weights);
    outputMix.loadWeights (weights);
}

int64_t ResidualLayer::weightCount() const noexcept
{
    return conv.weightCount() + inputMixin.weightCount() + outputMix.weightCount();
}

} // namespace neural::wavenet
