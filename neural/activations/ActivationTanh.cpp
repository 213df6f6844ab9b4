#include "neural/activations/ActivationTanh.h"

#include <cmath>

namespace neural::activations
{

void ActivationTanh::applyInPlace(float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = std::tanh(values[i]);
}

} // namespace neural::activations
