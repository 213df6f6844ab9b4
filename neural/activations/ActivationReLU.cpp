/*
 * Keeps positive values and sets everything else to 0; NaN fails the comparison and becomes 0.
 */
#include "neural/activations/ActivationReLU.h"

namespace neural::activations
{

void ActivationReLU::applyInPlace (float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = values[i] > 0.0f ? values[i] : 0.0f;
}

} // namespace neural::activations
