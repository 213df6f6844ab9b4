/*
 * Forwards to the tanh of the selected kernel set and skips calls with nothing to process.
 */
#include "neural/activations/ActivationTanh.h"

#include "neural/kernels/Kernels.h"

namespace neural::activations
{

void ActivationTanh::applyInPlace (float* values, int32_t count)
{
    if (count > 0)
        kernels::activeKernels().tanh (values, count);
}

} // namespace neural::activations
