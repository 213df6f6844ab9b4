#pragma once

#include "dsp/simd/InstructionSet.h"

#include <iterator>

namespace vexmire::test
{

inline constexpr dsp::simd::InstructionSet allInstructionSets[] = {
    dsp::simd::InstructionSet::sse2, dsp::simd::InstructionSet::avx2, dsp::simd::InstructionSet::avx512
};

// Objects built in this scope use one instruction set (when the machine runs
// it: see forced); afterwards the widest the machine runs is back.
class ForcedInstructionSet
{
public:
    explicit ForcedInstructionSet (dsp::simd::InstructionSet instructionSet)
        : forced (dsp::simd::forceInstructionSet (instructionSet))
    {
    }
    ~ForcedInstructionSet()
    {
        for (auto it = std::rbegin (allInstructionSets); it != std::rend (allInstructionSets); ++it)
            if (dsp::simd::forceInstructionSet (*it))
                break;
    }
    ForcedInstructionSet (const ForcedInstructionSet&) = delete;
    ForcedInstructionSet& operator= (const ForcedInstructionSet&) = delete;

    const bool forced;
};

} // namespace vexmire::test
