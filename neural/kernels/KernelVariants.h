#pragma once

#include "neural/kernels/Kernels.h"

namespace neural::kernels
{

// One table per instruction set, each defined in a source built for it. Call
// one only where canRun() allows it.
const KernelTable& sse2Kernels() noexcept;
const KernelTable& avx2Kernels() noexcept;
const KernelTable& avx512Kernels() noexcept;

} // namespace neural::kernels
