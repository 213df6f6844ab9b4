#include "neural/activations/ActivationRegistry.h"

#include "neural/activations/ActivationFastTanh.h"
#include "neural/activations/ActivationHardTanh.h"
#include "neural/activations/ActivationReLU.h"
#include "neural/activations/ActivationSigmoid.h"
#include "neural/activations/ActivationTanh.h"

namespace neural::activations
{
namespace
{
// The one instance of each kind. Stateless, so destroying them at exit is moot.
ActivationTanh tanhInstance;
ActivationHardTanh hardTanhInstance;
ActivationFastTanh fastTanhInstance;
ActivationReLU reluInstance;
ActivationSigmoid sigmoidInstance;
} // namespace

const std::unordered_map<std::string, Activation*>& activationRegistry()
{
    // Built on first use, so models built during another file's static
    // initialisation still find it filled.
    static const std::unordered_map<std::string, Activation*> registry {
        { "Tanh", &tanhInstance },
        { "Hardtanh", &hardTanhInstance },
        { "Fasttanh", &fastTanhInstance },
        { "ReLU", &reluInstance },
        { "Sigmoid", &sigmoidInstance },
    };
    return registry;
}

// Fill it during static initialisation, before any model is built.
[[maybe_unused]] static const bool registryFilledAtStartUp = (activationRegistry(), true);

} // namespace neural::activations
