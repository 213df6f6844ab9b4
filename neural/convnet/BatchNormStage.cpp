/*
 * Folds a batch normalisation into one scale and one offset per channel when it is built. The
 * constructor reads four per-channel vectors and eps from the shared weight cursor. After that,
 * process needs only one multiply and one add per element.
 */
#include "neural/convnet/BatchNormStage.h"

#include <cmath>

namespace neural::convnet
{

namespace
{

// Copies the next size floats into a new vector and leaves the cursor just past them.
Eigen::VectorXf readVector (int32_t size, BatchNormStage::WeightCursor& weights)
{
    Eigen::VectorXf values (size);
    for (int32_t i = 0; i < size; ++i)
        values[i] = *weights++;
    return values;
}

} // namespace

BatchNormStage::BatchNormStage (int32_t channels, WeightCursor& weights)
{
    const Eigen::VectorXf mean = readVector (channels, weights);
    const Eigen::VectorXf variance = readVector (channels, weights);
    const Eigen::VectorXf weight = readVector (channels, weights);
    const Eigen::VectorXf bias = readVector (channels, weights);
    // eps is one scalar shared by every channel, and it is the last value the stage reads.
    const float eps = *weights++;

    scale.resize (channels);
    offset.resize (channels);
    for (int32_t r = 0; r < channels; ++r)
    {
        // Example: weight 2, variance 3 and eps 1 give scale 2 / sqrt(4) = 1; mean 0.5 and bias 1
        // then give offset 1 - 0.5 = 0.5.
        scale[r] = weight[r] / std::sqrt (eps + variance[r]);
        const float shift = mean[r] * scale[r];
        offset[r] = bias[r] - shift;
    }
}

void BatchNormStage::process (Eigen::MatrixXf& values, int32_t start, int32_t end) const
{
    // An empty or reversed range returns here, before middleCols could be given a negative column
    // count.
    if (end <= start)
        return;
    auto columns = values.middleCols (start, end - start).array();
    // Two passes: the product is rounded before the offset is added.
    columns.colwise() *= scale.array();
    columns.colwise() += offset.array();
}

} // namespace neural::convnet
