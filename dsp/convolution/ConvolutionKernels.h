#pragma once

#include "simd/InstructionSet.h"

#include <cstdint>

namespace dsp::convolution
{

// The hot loops of the cabinet convolver, built once for each instruction set.
// Raw pointers only; none allocates; any thread may call them.
struct ConvolutionKernels
{
    simd::InstructionSet instructionSet;

    // output[k] = Σ_j taps[j] × window[k + j] for k < frameCount, j < tapCount,
    // in single precision.
    void (*directConvolve) (const float* taps, int32_t tapCount, const float* window, int32_t frameCount,
                            float* output);

    // sum = Σ_i filters[i] × inputs[i], bin by bin, as complex numbers. Every
    // spectrum is paddedBins real parts followed by paddedBins imaginary parts;
    // paddedBins is a multiple of 16.
    void (*accumulateProducts) (const float* const* filters, const float* const* inputs, int32_t count,
                                int32_t paddedBins, float* sum);
};

// The kernels built for instructionSet, which the machine must be able to run.
const ConvolutionKernels& convolutionKernelsFor (simd::InstructionSet instructionSet) noexcept;

} // namespace dsp::convolution
