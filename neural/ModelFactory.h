#pragma once

#include "neural/DSP.h"
#include "neural/ModelData.h"

#include <memory>

namespace neural
{

// Builds the network a parsed model file describes: checks the version,
// builds the architecture ("Linear", "ConvNet", "LSTM" or "WaveNet") from its
// configuration and weights, stores the metadata's loudness and warms it up.
//
// Throws on every failure and then returns nothing: the version errors of
// checkModelVersion(), the JSON library's type errors for a "loudness" or a
// configuration key of the wrong type (a missing key reads as null),
// std::runtime_error "Unrecognized architecture", the networks' own errors
// (weight counts, unregistered activation names, impossible sizes), and
// std::invalid_argument for a network whose warm-up would run longer than
// ModelLimits.h allows. Reading may add null members to data.config; nothing
// else in data changes. Message thread only: it allocates and may take a
// while.
std::unique_ptr<DSP> createModel (ModelData& data);

} // namespace neural
