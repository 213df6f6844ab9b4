// The amp-model kernels for baseline x86-64 (SSE2).
#include <immintrin.h>

#include "neural/kernels/KernelVariants.h"

namespace neural::kernels
{
namespace
{
#include "simd/FloatPackets.inc"

// Without FMA each step rounds, and the fit stays below 1 up to this input.
constexpr float tanhClamp = 7.90531110763549805f;

// Unlike the AVX2 and AVX-512 sources, this one sets wideColumnBlocks to false for the shared
// KernelBody.inc body.
constexpr bool wideColumnBlocks = false;

#include "neural/kernels/KernelBody.inc"

// Forwards to the shared body instantiated with Sse2Floats; callers reach it only through the
// table below.
void fusedProductSse2 (int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                       const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                       int32_t numColumns)
{
    productOfRows<Sse2Floats> (rows, bias, addend, addendStride, terms, termCount, output, outputStride, numColumns);
}

// Passes a null addend with stride 0, matching fusedProductTanh's contract, and hands head on so
// the tanh results are added there too.
void fusedProductTanhSse2 (int32_t rows, const float* bias, const ProductTerm* terms, int32_t termCount, float* output,
                           int64_t outputStride, float* head, int64_t headStride, int32_t numColumns)
{
    productOfRows<Sse2Floats, true> (rows, bias, nullptr, 0, terms, termCount, output, outputStride, numColumns, head,
                                     headStride);
}
} // namespace

// Every x86-64 machine runs SSE2, which is why kernelsFor falls back to this table.
const KernelTable& sse2Kernels() noexcept
{
    // A function-local static constexpr is built at compile time, so the first call needs no
    // run-time initialisation.
    static constexpr KernelTable table { simd::InstructionSet::sse2, fusedProductSse2, fusedProductTanhSse2, tanhValues<Sse2Floats>,
                                         tanhAccumulateValues<Sse2Floats> };
    return table;
}

} // namespace neural::kernels
