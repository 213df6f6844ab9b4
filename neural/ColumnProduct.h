#pragma once

#include <Eigen/Dense>

#include <algorithm>

namespace neural
{

// output (+)= weight * input, column slice by column slice.
//
// Eigen's general product takes its packing space from the stack up to 128 KB
// and from the heap beyond. Slicing the columns keeps the packed input small,
// and weights too large to pack on the stack take the coefficient-wise
// product, so no block length makes a product allocate.
template <typename Input, typename Output>
void multiplyColumns (const Eigen::MatrixXf& weight, const Input& input, Output& output, bool accumulate)
{
    constexpr Eigen::Index packedInputFloats = 8192;
    constexpr Eigen::Index packedWeightFloats = 16384;

    if (weight.size() > packedWeightFloats)
    {
        if (accumulate)
            output.noalias() += weight.lazyProduct (input);
        else
            output.noalias() = weight.lazyProduct (input);
        return;
    }
    const Eigen::Index slice = std::max<Eigen::Index> (8, packedInputFloats / std::max<Eigen::Index> (1, weight.cols()));
    for (Eigen::Index start = 0; start < input.cols(); start += slice)
    {
        const Eigen::Index count = std::min (slice, input.cols() - start);
        if (accumulate)
            output.middleCols (start, count).noalias() += weight * input.middleCols (start, count);
        else
            output.middleCols (start, count).noalias() = weight * input.middleCols (start, count);
    }
}

} // namespace neural
