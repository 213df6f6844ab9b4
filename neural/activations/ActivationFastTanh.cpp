#include "neural/activations/ActivationFastTanh.h"

#include <cmath>

namespace neural::activations
{

void ActivationFastTanh::applyInPlace(float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = values[i];
        const float a = std::fabs(x);
        const float q = x * x;
        const float numerator = ((a * 0.82122666f + 0.89322984f) * q + (a * 2.4555075f + 2.4555075f)) * x;
        const float denominator = std::fabs(x * 0.8146427f * a + x) * (q + 2.4450665f) + 2.4450665f;
        values[i] = numerator / denominator;
    }
}

} // namespace neural::activations
