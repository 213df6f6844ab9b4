#pragma once

#include "neural/activations/Activation.h"

#include <string>
#include <unordered_map>

namespace neural::activations
{

// Maps the activation names used in model files ("Tanh", "Hardtanh",
// "Fasttanh", "ReLU", "Sigmoid") to their one instance each. Filled once, never
// changed afterwards, safe to read from any thread. The map does not own the
// instances.
const std::unordered_map<std::string, Activation*>& activationRegistry();

} // namespace neural::activations
