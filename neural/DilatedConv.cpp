/*
 * Computes a causal dilated convolution kept as one weight matrix per tap. For each tap it
 * multiplies a shifted column slice of the caller's input into the target, then adds the bias.
 */
#include "neural/DilatedConv.h"

#include "neural/ColumnProduct.h"

#include <algorithm>

namespace neural
{

void DilatedConv::configure (int32_t inChannels, int32_t outChannels, int32_t kernelSize, bool hasBias, int32_t newDilation)
{
    // Every tap starts at zero until loadWeights() fills it.
    taps.assign (static_cast<size_t> (kernelSize), Eigen::MatrixXf::Zero (outChannels, inChannels));
    bias = hasBias ? Eigen::VectorXf::Zero (outChannels) : Eigen::VectorXf();
    dilation = newDilation;
    inChannelCount = inChannels;
    outChannelCount = outChannels;
}

void DilatedConv::loadWeights (std::vector<float>::const_iterator& weights)
{
    for (int32_t i = 0; i < outChannelCount; ++i)
        for (int32_t j = 0; j < inChannelCount; ++j)
            for (auto& tap : taps)
                tap (i, j) = *weights++;
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        bias (i) = *weights++;
}

void DilatedConv::process (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output,
                           int32_t inputStart, int32_t numColumns, int32_t outputStart) const
{
    auto target = output.middleCols (outputStart, numColumns);
    const auto kernel = static_cast<int32_t> (taps.size());
    // With no taps nothing writes the target, so it is cleared before the bias is added.
    if (kernel == 0)
        target.setZero();
    for (int32_t k = 0; k < kernel; ++k)
    {
        // Example: with kernel 3, dilation 2 and inputStart 10, taps 0, 1 and 2 read from columns
        // 6, 8 and 10.
        const int32_t start = inputStart + (k + 1 - kernel) * dilation;
        // The first tap overwrites and the later taps add, so the target needs no clearing first.
        multiplyColumns (taps[static_cast<size_t> (k)], input.middleCols (start, numColumns), target, k > 0);
    }
    if (bias.size() > 0)
        target.colwise() += bias;
}

int32_t DilatedConv::historyFrames() const noexcept
{
    // Example: kernel 3 with dilation 2 needs 4 frames of history.
    return taps.empty() ? 0 : (static_cast<int32_t> (taps.size()) - 1) * dilation;
}

int64_t DilatedConv::weightCount() const noexcept
{
    return static_cast<int64_t> (taps.size()) * outChannelCount * inChannelCount + bias.size();
}

} // namespace neural
