/*
 * Picks the kernel table for an instruction set; sse2, and any value the switch does not name,
 * fall through to the SSE2 table after it.
 */
#include "dsp/convolution/ConvolutionKernels.h"

#include "dsp/convolution/ConvolutionKernelVariants.h"

namespace dsp::convolution
{

const ConvolutionKernels& convolutionKernelsFor (simd::InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case simd::InstructionSet::avx512: return avx512ConvolutionKernels();
        case simd::InstructionSet::avx2: return avx2ConvolutionKernels();
        case simd::InstructionSet::sse2: break;
    }
    return sse2ConvolutionKernels();
}

} // namespace dsp::convolution
