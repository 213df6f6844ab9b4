#pragma once

#include "neural/activations/Activation.h"

namespace neural::activations
{

// A rational approximation of tanh, registered as "Fasttanh". It is the models' own function, not an approximation to improve: it is odd, exceeds 1 above |x| of about 8.6 and tends to about 1.00808.
class ActivationFastTanh final : public Activation
{
public:
    using Activation::applyToMatrix;
    void applyInPlace (float* values, int32_t count) override;
};

} // namespace neural::activations
