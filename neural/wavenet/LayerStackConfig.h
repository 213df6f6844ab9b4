#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace neural::wavenet
{

// The settings of one WaveNet layer stack, one per element of a model file's
// "layers" list.
struct LayerStackConfig
{
    int32_t inputSize = 0;
    int32_t conditionSize = 0;
    int32_t headSize = 0;
    int32_t channels = 0;
    int32_t kernelSize = 0;
    std::vector<int32_t> dilations; // one residual layer per entry, in order
    std::string activation; // a registered activation name
    bool gated = false;
    bool headBias = false;
};

} // namespace neural::wavenet
