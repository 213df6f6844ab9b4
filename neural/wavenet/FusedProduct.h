#pragma once

#include <cstdint>

namespace neural::wavenet
{

// One weight matrix times one input matrix, as raw column-major storage:
// weights has `rows` rows and `depth` columns (column i at weights + i * rows);
// input has depth rows, column j at input + j * inputStride.
struct ProductTerm
{
    const float* weights = nullptr;
    int32_t depth = 0;
    const float* input = nullptr;
    int64_t inputStride = 0;
};

// Whether fusedProduct() takes `rows` rows (multiples of 8 up to 32).
bool fusedProductSupports(int32_t rows) noexcept;

// For every column j from 0 to numColumns - 1:
//   output(:, j) = bias + addend(:, j) + sum over the terms of weights * input(:, j)
// with bias or addend skipped when null. Each element is summed in the same
// order whatever numColumns is, so splitting the columns never changes a
// result. Output must not overlap any input. Allocates nothing. rows must be
// supported.
void fusedProduct(int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                  const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                  int32_t numColumns);

} // namespace neural::wavenet
