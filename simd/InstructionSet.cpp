/*
 * Detects once, from cpuid or the compiler's runtime builtins, whether the processor and operating
 * system can run AVX2 with FMA and AVX-512F, and caches the result in a function-local static.
 * canRun and widestRunnable read that cached result. activeInstructionSet settles the process-wide
 * choice in an atomic on its first call, taking the widest runnable set. forceInstructionSet
 * overwrites that choice, but only when the machine can run the requested set.
 */
#include "simd/InstructionSet.h"

#include <atomic>
#include <cstdio>

#if defined(_MSC_VER) && ! defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace simd
{
namespace
{
// Both flags stay false unless every check passes, so an early return leaves SSE2 as the widest
// runnable set.
struct Features
{
    bool avx2Fma = false;
    bool avx512 = false;
};

#if defined(_MSC_VER) && ! defined(__clang__)
Features readFeatures() noexcept
{
    Features features;
    int registers[4] = {};
    __cpuid (registers, 0);
    const int highest = registers[0];
    // Leaf 7, read below, holds the AVX2 and AVX-512F flags, so a processor whose highest leaf is
    // lower reports neither.
    if (highest < 7)
        return features;
    __cpuid (registers, 1);
    const bool fma = (registers[2] & (1 << 12)) != 0;
    const bool osSaves = (registers[2] & (1 << 27)) != 0;
    const bool avx = (registers[2] & (1 << 28)) != 0;
    if (! (osSaves && avx))
        return features;
    const unsigned long long enabled = _xgetbv (0);
    __cpuidex (registers, 7, 0);
    const bool avx2 = (registers[1] & (1 << 5)) != 0;
    const bool avx512f = (registers[1] & (1 << 16)) != 0;
    // The operating system must save the vector registers it is asked to use.
    features.avx2Fma = avx2 && fma && (enabled & 0x6) == 0x6;
    // AVX-512 also needs the AVX2+FMA result and a wider mask of enabled register state, every bit
    // of which must be set.
    features.avx512 = features.avx2Fma && avx512f && (enabled & 0xe6) == 0xe6;
    return features;
}
#else
Features readFeatures() noexcept
{
    // GCC's and Clang's runtime reads cpuid and the operating system's saved
    // register state (xgetbv); MinGW's GCC has the same builtins.
    __builtin_cpu_init();
    Features features;
    features.avx2Fma = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    features.avx512 = features.avx2Fma && __builtin_cpu_supports ("avx512f");
    return features;
}
#endif

const Features& features() noexcept
{
    // Initialised once, thread-safely under C++ static initialisation rules, on the first call
    // from any function below.
    static const Features detected = readFeatures();
    return detected;
}

InstructionSet widestRunnable() noexcept
{
    if (features().avx512)
        return InstructionSet::avx512;
    if (features().avx2Fma)
        return InstructionSet::avx2;
    return InstructionSet::sse2;
}

constexpr int unchosen = -1;
std::atomic<int> chosen { unchosen };
} // namespace

const char* nameOf (InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case InstructionSet::sse2: return "SSE2";
        case InstructionSet::avx2: return "AVX2+FMA";
        case InstructionSet::avx512: return "AVX-512";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

bool canRun (InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
        case InstructionSet::sse2: return true;
        case InstructionSet::avx2: return features().avx2Fma;
        case InstructionSet::avx512: return features().avx512;
    }
    return false;
}

InstructionSet activeInstructionSet() noexcept
{
    int current = chosen.load (std::memory_order_acquire);
    if (current == unchosen)
    {
        const int widest = static_cast<int> (widestRunnable());
        // Only the thread that makes the choice reports it.
        if (chosen.compare_exchange_strong (current, widest, std::memory_order_acq_rel))
        {
            std::fprintf (stderr, "Vexmire: %s kernels\n", nameOf (static_cast<InstructionSet> (widest)));
            return static_cast<InstructionSet> (widest);
        }
    }
    // When another thread won the exchange, compare_exchange_strong has loaded that thread's value
    // into current, so this returns the winner's choice without printing.
    return static_cast<InstructionSet> (current);
}

bool forceInstructionSet (InstructionSet instructionSet) noexcept
{
    if (! canRun (instructionSet))
        return false;
    // Overwrites any earlier choice, including the automatic one. If this runs before the first
    // activeInstructionSet call, chosen is no longer unchosen, so no line is ever printed.
    chosen.store (static_cast<int> (instructionSet), std::memory_order_release);
    return true;
}

} // namespace simd
