// Which kernels the machine runs, the one line that names the choice, and
// forcing another choice for tests and benchmarks.
#include "simd/InstructionSet.h"

#include "tests/support/ForcedInstructionSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using simd::InstructionSet;
using vexmire::test::allInstructionSets;
using vexmire::test::ForcedInstructionSet;

InstructionSet widestRunnable()
{
    if (simd::canRun (InstructionSet::avx512))
        return InstructionSet::avx512;
    return simd::canRun (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::sse2;
}

TEST (InstructionSet, baselineIsAlwaysRunnableAndTheChoiceIsOneTheMachineRuns)
{
    EXPECT_TRUE (simd::canRun (InstructionSet::sse2));
    EXPECT_TRUE (simd::canRun (simd::activeInstructionSet()));
    if (simd::canRun (InstructionSet::avx512))
        EXPECT_TRUE (simd::canRun (InstructionSet::avx2));
}

TEST (InstructionSet, forcingTakesOnlyASetTheMachineRunsAndTheScopeBringsTheWidestBack)
{
    const auto widest = widestRunnable();
    EXPECT_EQ (simd::activeInstructionSet(), widest);
    for (const auto instructionSet : allInstructionSets)
    {
        SCOPED_TRACE (simd::nameOf (instructionSet));
        {
            ForcedInstructionSet scope (instructionSet);
            EXPECT_EQ (scope.forced, simd::canRun (instructionSet));
            EXPECT_EQ (simd::activeInstructionSet(), scope.forced ? instructionSet : widest);
        }
        EXPECT_EQ (simd::activeInstructionSet(), widest);
    }
}

// In a fresh process (the child runs the program anew), so that nothing has
// chosen before: the first call names the widest set once, later calls are silent.
TEST (InstructionSetDeathTest, theFirstChoiceWritesOneLineNamingTheWidestSet)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const std::string line = std::string ("Vexmire: ") + simd::nameOf (widestRunnable()) + " kernels\n";
    EXPECT_EXIT (
        {
            const auto first = simd::activeInstructionSet();
            const auto second = simd::activeInstructionSet();
            std::exit (first == widestRunnable() && second == first ? 0 : 1);
        },
        testing::ExitedWithCode (0), testing::Eq (line));
}

} // namespace
