#pragma once

namespace simd
{

// The instruction sets the hot kernels come in. Everything else is built for
// baseline x86-64, which always has SSE2.
enum class InstructionSet
{
    sse2,
    avx2, // with FMA
    avx512, // AVX-512F, with AVX2 and FMA
};

// "SSE2", "AVX2+FMA" or "AVX-512".
const char* nameOf (InstructionSet instructionSet) noexcept;

// Whether this processor and its operating system can run kernels built for
// instructionSet (read from cpuid once).
bool canRun (InstructionSet instructionSet) noexcept;

// The kernels every processor-bound object picks when it is built: the widest
// the machine can run. Chosen on the first call, which writes one line naming
// it to standard error; builders call it on the message thread, never the
// audio thread. Thread-safe.
InstructionSet activeInstructionSet() noexcept;

// For tests and benchmarks: objects built from now on use instructionSet.
// Returns false, changing nothing, when the machine cannot run it.
bool forceInstructionSet (InstructionSet instructionSet) noexcept;

} // namespace simd
