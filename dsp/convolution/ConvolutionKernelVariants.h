#pragma once

#include "dsp/convolution/ConvolutionKernels.h"

namespace dsp::convolution
{

// One table per instruction set, each defined in a source built for it. Call
// one only where canRun() allows it.
const ConvolutionKernels& sse2ConvolutionKernels() noexcept;
const ConvolutionKernels& avx2ConvolutionKernels() noexcept;
const ConvolutionKernels& avx512ConvolutionKernels() noexcept;

} // namespace dsp::convolution
