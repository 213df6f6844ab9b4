#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// f(x) = 1 / (1 + exp(-x)), registered as "Sigmoid"; within a few units in the last place of the library form.
class ActivationSigmoid final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace (float* values, int32_t count) override;
};

} // namespace neural::activations
