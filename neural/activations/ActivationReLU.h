#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// f(x) = max(x, 0), registered as "ReLU".
class ActivationReLU final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace (float* values, int32_t count) override;
};

} // namespace neural::activations
