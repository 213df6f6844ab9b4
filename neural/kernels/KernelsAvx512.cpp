// The amp-model kernels for AVX-512F; only this file is built with those
// instructions, and only kernelsFor() reaches it, after cpuid said yes.
// GCC 12's AVX-512 headers trip its own uninitialised-value warnings.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "neural/kernels/KernelVariants.h"

namespace neural::kernels
{
namespace
{
#include "simd/FloatPackets.inc"

constexpr float tanhClamp = 7.99881172180175781f;

constexpr bool wideColumnBlocks = true;

#include "neural/kernels/KernelBody.inc"

void fusedProductAvx512 (int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                         const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                         int32_t numColumns)
{
    // Sixteen-row packets where the rows allow; an 8-channel stack keeps the
    // eight-wide ones, which every AVX-512 processor also runs.
    if (rows % Avx512Floats::width == 0)
        productOfRows<Avx512Floats> (rows, bias, addend, addendStride, terms, termCount, output, outputStride,
                                     numColumns);
    else
        productOfRows<Avx2Floats> (rows, bias, addend, addendStride, terms, termCount, output, outputStride,
                                   numColumns);
}

} // namespace

const KernelTable& avx512Kernels() noexcept
{
    // No fused tanh product: with sixteen-wide packets the separate pass of
    // tanhAccumulate measured faster (3.4 against 2.8 M samples/s).
    static constexpr KernelTable table { simd::InstructionSet::avx512, fusedProductAvx512, nullptr,
                                         tanhValues<Avx512Floats>, tanhAccumulateValues<Avx512Floats> };
    return table;
}

} // namespace neural::kernels
