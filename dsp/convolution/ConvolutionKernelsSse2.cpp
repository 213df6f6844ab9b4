// The convolver's kernels for baseline x86-64 (SSE2).
#include <immintrin.h>

#include "dsp/convolution/ConvolutionKernelVariants.h"

namespace dsp::convolution
{
namespace
{
#include "simd/FloatPackets.inc"
#include "dsp/convolution/ConvolutionKernelBody.inc"
} // namespace

const ConvolutionKernels& sse2ConvolutionKernels() noexcept
{
    // A static constexpr table of the SSE2 instantiations of the shared kernel templates:
    // constant-initialised, so the returned reference is ready on any thread, even before main.
    static constexpr ConvolutionKernels kernels { simd::InstructionSet::sse2, directConvolveFrames<Sse2Floats>,
                                                  accumulateSpectra<Sse2Floats> };
    return kernels;
}

} // namespace dsp::convolution
