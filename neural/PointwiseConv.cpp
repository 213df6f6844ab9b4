#include "neural/PointwiseConv.h"

#include <algorithm>

namespace neural
{
namespace
{
// Eigen's general product takes its packing space from the stack up to 128 KB
// and from the heap beyond. Slicing the columns keeps the packed input small,
// and weights too large to pack on the stack take the coefficient-wise
// product, so no block length makes a product allocate.
constexpr Eigen::Index packedInputFloats = 8192;
constexpr Eigen::Index packedWeightFloats = 16384;

template <typename Input, typename Output>
void multiplyColumns(const Eigen::MatrixXf& weight, const Input& input, Output& output, bool accumulate)
{
    if (weight.size() > packedWeightFloats)
    {
        if (accumulate)
            output.noalias() += weight.lazyProduct(input);
        else
            output.noalias() = weight.lazyProduct(input);
        return;
    }
    const Eigen::Index slice = std::max<Eigen::Index>(8, packedInputFloats / std::max<Eigen::Index>(1, weight.cols()));
    for (Eigen::Index start = 0; start < input.cols(); start += slice)
    {
        const Eigen::Index count = std::min(slice, input.cols() - start);
        if (accumulate)
            output.middleCols(start, count).noalias() += weight * input.middleCols(start, count);
        else
            output.middleCols(start, count).noalias() = weight * input.middleCols(start, count);
    }
}
} // namespace


PointwiseConv::PointwiseConv(int32_t inChannels, int32_t outChannels, bool hasBias)
    : weight(Eigen::MatrixXf::Zero(outChannels, inChannels)),
      bias(hasBias ? Eigen::VectorXf::Zero(outChannels) : Eigen::VectorXf()),
      hasBias(hasBias)
{
}

void PointwiseConv::loadWeights(std::vector<float>::const_iterator& weights)
{
    for (Eigen::Index row = 0; row < weight.rows(); ++row)
        for (Eigen::Index column = 0; column < weight.cols(); ++column)
            weight(row, column) = *weights++;
    for (Eigen::Index row = 0; row < bias.size(); ++row)
        bias(row) = *weights++;
}

Eigen::MatrixXf PointwiseConv::process(const Eigen::Ref<const Eigen::MatrixXf>& input) const
{
    Eigen::MatrixXf output(weight.rows(), input.cols());
    processInto(input, output);
    return output;
}

void PointwiseConv::processInto(const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const
{
    multiplyColumns(weight, input, output, false);
    if (hasBias)
        output.colwise() += bias;
}

void PointwiseConv::addProcessedInto(const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const
{
    multiplyColumns(weight, input, output, true);
    if (hasBias)
        output.colwise() += bias;
}

int64_t PointwiseConv::weightCount() const noexcept
{
    return static_cast<int64_t>(weight.size()) + bias.size();
}

} // namespace neural
