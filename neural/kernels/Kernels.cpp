/*
 * Picks the kernel table that matches the instruction set.
 */
#include "neural/kernels/Kernels.h"

#include "neural/kernels/KernelVariants.h"

namespace neural::kernels
{

bool fusedProductSupports (int32_t rows) noexcept
{
    // Example: 8, 16, 24 and 32 pass, while 12 and 40 fail.
    return rows > 0 && rows % 8 == 0 && rows <= 32;
}

const KernelTable& kernelsFor (simd::InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case simd::InstructionSet::avx512: return avx512Kernels();
        case simd::InstructionSet::avx2: return avx2Kernels();
        // SSE2, and any value not listed, falls through to the baseline table.
        case simd::InstructionSet::sse2: break;
    }
    return sse2Kernels();
}

const KernelTable& activeKernels() noexcept
{
    return kernelsFor (simd::activeInstructionSet());
}

} // namespace neural::kernels
