#pragma once

#include "simd/InstructionSet.h"

#include <iterator>

namespace vexmire::test
{

inline constexpr simd::InstructionSet allInstructionSets[] = {
    simd::InstructionSet::sse2, simd::InstructionSet::avx2, simd::InstructionSet::avx512
};

// Objects built in this scope use one instruction set (when the machine runs
// it: see forced); afterwards the widest the machine runs is back. The program's
// own choice is made first, so that its line on standard error is written even
// when a forced scope comes before anything else asks for kernels.
class ForcedInstructionSet
{
public:
    explicit ForcedInstructionSet (simd::InstructionSet instructionSet)
        : forced (chooseThenForce (instructionSet))
    {
    }
    ~ForcedInstructionSet()
    {
        for (auto it = std::rbegin (allInstructionSets); it != std::rend (allInstructionSets); ++it)
            if (simd::forceInstructionSet (*it))
                break;
    }
    ForcedInstructionSet (const ForcedInstructionSet&) = delete;
    ForcedInstructionSet& operator= (const ForcedInstructionSet&) = delete;

    const bool forced;

private:
    static bool chooseThenForce (simd::InstructionSet instructionSet)
    {
        simd::activeInstructionSet();
        return simd::forceInstructionSet (instructionSet);
    }
};

} // namespace vexmire::test
