/*
 * Implements the one-by-one convolution. Weights are zero at construction and filled in order by
 * loadWeights. The process forms compute weight * input through multiplyColumns, either
 * overwriting or accumulating, and then add the bias to every column.
 */
#include "neural/PointwiseConv.h"

#include "neural/ColumnProduct.h"

#include <algorithm>

namespace neural
{

PointwiseConv::PointwiseConv (int32_t inChannels, int32_t outChannels, bool hasBias)
    : weight (Eigen::MatrixXf::Zero (outChannels, inChannels)),
      bias (hasBias ? Eigen::VectorXf::Zero (outChannels) : Eigen::VectorXf()),
      hasBias (hasBias)
{
}

void PointwiseConv::loadWeights (std::vector<float>::const_iterator& weights)
{
    for (Eigen::Index row = 0; row < weight.rows(); ++row)
        for (Eigen::Index column = 0; column < weight.cols(); ++column)
            weight (row, column) = *weights++;
    // bias is empty when the layer has none, so this loop then reads nothing. With 4 inputs, 2
    // outputs and a bias, 8 + 2 = 10 values are read, matching weightCount().
    for (Eigen::Index row = 0; row < bias.size(); ++row)
        bias (row) = *weights++;
}

Eigen::MatrixXf PointwiseConv::process (const Eigen::Ref<const Eigen::MatrixXf>& input) const
{
    Eigen::MatrixXf output (weight.rows(), input.cols());
    processInto (input, output);
    return output;
}

void PointwiseConv::processInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const
{
    multiplyColumns (weight, input, output, false);
    if (hasBias)
        output.colwise() += bias;
}

void PointwiseConv::addProcessedInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> output) const
{
    // The bias is added on every call, so two calls into the same output add it twice.
    multiplyColumns (weight, input, output, true);
    if (hasBias)
        output.colwise() += bias;
}

int64_t PointwiseConv::weightCount() const noexcept
{
    return static_cast<int64_t> (weight.size()) + bias.size();
}

} // namespace neural
