#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// f(x) = x limited to [-1, 1], registered as "Hardtanh".
class ActivationHardTanh final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace (float* values, int32_t count) override;
};

} // namespace neural::activations
