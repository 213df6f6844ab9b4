#include "neural/kernels/Kernels.h"

#include "neural/kernels/KernelVariants.h"

namespace neural::kernels
{

bool fusedProductSupports (int32_t rows) noexcept
{
    return rows > 0 && rows % 8 == 0 && rows <= 32;
}

const KernelTable& kernelsFor (dsp::simd::InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case dsp::simd::InstructionSet::avx512: return avx512Kernels();
        case dsp::simd::InstructionSet::avx2: return avx2Kernels();
        case dsp::simd::InstructionSet::sse2: break;
    }
    return sse2Kernels();
}

const KernelTable& activeKernels() noexcept
{
    return kernelsFor (dsp::simd::activeInstructionSet());
}

} // namespace neural::kernels
