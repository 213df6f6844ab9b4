// The convolver's kernels for AVX2 with FMA; only this file is built with those
// instructions, and only convolutionKernelsFor() reaches it, after cpuid said yes.
#include <immintrin.h>

#include "dsp/convolution/ConvolutionKernelVariants.h"

namespace dsp::convolution
{
namespace
{
#include "simd/FloatPackets.inc"
#include "dsp/convolution/ConvolutionKernelBody.inc"
} // namespace

const ConvolutionKernels& avx2ConvolutionKernels() noexcept
{
    static constexpr ConvolutionKernels kernels { simd::InstructionSet::avx2, directConvolveFrames<Avx2Floats>,
                                                  accumulateSpectra<Avx2Floats> };
    return kernels;
}

} // namespace dsp::convolution
