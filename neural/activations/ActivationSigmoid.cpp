#include "neural/activations/ActivationSigmoid.h"

#include <cmath>

namespace neural::activations
{

void ActivationSigmoid::applyInPlace(float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = 1.0f / (1.0f + std::exp(-values[i]));
}

} // namespace neural::activations
