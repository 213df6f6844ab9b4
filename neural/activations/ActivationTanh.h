#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// f(x) = tanh(x), registered as "Tanh"; within a few units in the last place of std::tanh.
class ActivationTanh final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace(float* values, int32_t count) override;
};

} // namespace neural::activations
