/*
 * Clamps each value to [-1, 1] in a scalar loop; a count of zero or less runs no iteration.
 */
#include "neural/activations/ActivationHardTanh.h"

#include <algorithm>

namespace neural::activations
{

void ActivationHardTanh::applyInPlace (float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = std::min (std::max (values[i], -1.0f), 1.0f);
}

} // namespace neural::activations
