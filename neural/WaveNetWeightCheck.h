#pragma once

#include "neural/wavenet/LayerStackConfig.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace neural
{

// Refuses, before a WaveNet is constructed, a configuration whose weight list
// cannot cover its sizes, so that absurd channel or layer counts never reach
// an allocation. Throws the texts the network itself uses: the channel
// mismatch between stacks, then "Weight mismatch: provided N weights, but the
// model expects more.". Sizes the network refuses anyway count as 0 here.
void checkWaveNetWeightCount (const std::vector<wavenet::LayerStackConfig>& configs, size_t weightCount);

// The number of layers (one per dilation) over all stacks.
int64_t waveNetLayerCount (const std::vector<wavenet::LayerStackConfig>& configs);

} // namespace neural
