#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// f(x) = tanh(x), registered as "Tanh": the rational approximation of the
// amp-model kernels (neural/kernels/Kernels.h gives its measured error), in
// the instruction set the machine runs best.
class ActivationTanh final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace (float* values, int32_t count) override;
};

} // namespace neural::activations
