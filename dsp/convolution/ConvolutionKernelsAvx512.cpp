// The convolver's kernels for AVX-512F; only this file is built with those
// instructions, and only convolutionKernelsFor() reaches it, after cpuid said yes.
// GCC 12's AVX-512 headers trip its own uninitialised-value warning.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "dsp/convolution/ConvolutionKernelVariants.h"

namespace dsp::convolution
{
namespace
{
#include "simd/FloatPackets.inc"
#include "dsp/convolution/ConvolutionKernelBody.inc"
} // namespace

const ConvolutionKernels& avx512ConvolutionKernels() noexcept
{
    static constexpr ConvolutionKernels kernels { simd::InstructionSet::avx512, directConvolveFrames<Avx512Floats>,
                                                  accumulateSpectra<Avx512Floats> };
    return kernels;
}

} // namespace dsp::convolution
