#pragma once

#include "simd/InstructionSet.h"

#include <cstdint>

namespace neural::kernels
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

// The hot loops of the amp models, built once for each instruction set. They
// take raw pointers only, so no matrix object crosses between code built for
// different instruction sets. None allocates; any thread may call them.
struct KernelTable
{
    simd::InstructionSet instructionSet;

    // For every column j from 0 to numColumns - 1:
    //   output(:, j) = bias + addend(:, j) + sum over the terms of weights * input(:, j)
    // with bias or addend skipped when null. Each element is summed in the same
    // order whatever numColumns is, so splitting the columns never changes a
    // result. Output must not overlap any input. rows must pass
    // fusedProductSupports().
    void (*fusedProduct) (int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                          const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                          int32_t numColumns);

    // fusedProduct without an addend, whose every output element then becomes
    // its tanh() and is also added to head (rows × numColumns, column j at
    // head + j * headStride): a layer's activation and head sum in the
    // product's last step. head must not overlap anything else. Null where
    // the separate tanhAccumulate pass is faster (AVX-512).
    void (*fusedProductTanh) (int32_t rows, const float* bias, const ProductTerm* terms, int32_t termCount,
                              float* output, int64_t outputStride, float* head, int64_t headStride,
                              int32_t numColumns);

    // values[i] = tanh(values[i]) for i < count, as a rational function: odd,
    // x itself for |x| < 0.0004, never above 1 in magnitude, constant beyond
    // |x| ≈ 7.9; NaN stays NaN. Its largest error against the exact hyperbolic
    // tangent, measured over every float in [0, 10], is 4.1e-7 absolute and 7
    // units in the last place with SSE2 (exact division), 3.0e-7 and 5 units
    // with AVX2 (FMA and exact division) and 3.2e-7 and 6 units with AVX-512
    // (FMA and a refined reciprocal estimate). An element's result does not
    // depend on its position in the run.
    void (*tanh) (float* values, int32_t count);

    // tanh() of count contiguous values, also adding each result to sums[i].
    void (*tanhAccumulate) (float* values, float* sums, int32_t count);
};

// Row counts fusedProduct takes: multiples of 8 up to 32.
bool fusedProductSupports (int32_t rows) noexcept;

// The kernels built for instructionSet, which the machine must be able to run.
const KernelTable& kernelsFor (simd::InstructionSet instructionSet) noexcept;

// kernelsFor(simd::activeInstructionSet()): what a model picks when it is built.
const KernelTable& activeKernels() noexcept;

} // namespace neural::kernels
