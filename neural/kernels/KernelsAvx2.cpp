// The amp-model kernels for AVX2 with FMA; only this file is built with those
// instructions, and only kernelsFor() reaches it, after cpuid said yes.
#include <immintrin.h>

#include "neural/kernels/KernelVariants.h"

namespace neural::kernels
{
namespace
{
#include "simd/FloatPackets.inc"

// With fused multiply-adds the fit stays below 1 up to this input.
constexpr float tanhClamp = 7.99881172180175781f;

constexpr bool wideColumnBlocks = true;

#include "neural/kernels/KernelBody.inc"

void fusedProductAvx2 (int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                       const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                       int32_t numColumns)
{
    productOfRows<Avx2Floats> (rows, bias, addend, addendStride, terms, termCount, output, outputStride, numColumns);
}

void fusedProductTanhAvx2 (int32_t rows, const float* bias, const ProductTerm* terms, int32_t termCount, float* output,
                           int64_t outputStride, float* head, int64_t headStride, int32_t numColumns)
{
    productOfRows<Avx2Floats, true> (rows, bias, nullptr, 0, terms, termCount, output, outputStride, numColumns, head,
                                     headStride);
}
} // namespace

const KernelTable& avx2Kernels() noexcept
{
    static constexpr KernelTable table { simd::InstructionSet::avx2, fusedProductAvx2, fusedProductTanhAvx2, tanhValues<Avx2Floats>,
                                         tanhAccumulateValues<Avx2Floats> };
    return table;
}

} // namespace neural::kernels
