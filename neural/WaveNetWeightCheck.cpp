/*
 * Counts the weights a WaveNet configuration would read, using saturating arithmetic, and throws
 * when the provided list is shorter. It first checks that each stack's channel count equals the
 * previous stack's head size. The layer loop stops as soon as the running count exceeds the
 * supply, so a huge dilation list costs little time.
 */
#include "neural/WaveNetWeightCheck.h"

#include "neural/WeightCount.h"

#include <stdexcept>
#include <string>

namespace neural
{

void checkWaveNetWeightCount (const std::vector<wavenet::LayerStackConfig>& configs, size_t weightCount)
{
    // Each stack takes the previous stack's head output, so the sizes must chain. For example, a
    // head_size of 8 followed by channels 16 throws.
    for (size_t i = 1; i < configs.size(); ++i)
        if (configs[i - 1].headSize != configs[i].channels)
            throw std::runtime_error ("channels of layer " + std::to_string (i) + " (" + std::to_string (configs[i].channels)
                                      + ") doesn't match head_size of preceding layer ("
                                      + std::to_string (configs[i - 1].headSize) + "!\n");

    WeightCount needed;
    for (const auto& config : configs)
    {
        const int64_t channels = config.channels;
        // A gated stack's dilated convolution produces twice the channels.
        const int64_t convChannels = config.gated ? 2 * channels : channels;
        needed.add (config.inputSize, channels); // rechannel
        // Stopping early cannot hide a shortfall, because the count only grows and the final
        // exceeds check still throws.
        for (size_t layer = 0; layer < config.dilations.size() && ! needed.exceeds (weightCount); ++layer)
        {
            needed.add (config.kernelSize, convChannels, channels); // dilated conv taps
            needed.add (convChannels); // its bias
            needed.add (config.conditionSize, convChannels); // input mixin
            needed.add (channels, channels); // output mix
            needed.add (channels); // its bias
        }
        needed.add (config.headSize, channels); // head rechannel
        if (config.headBias)
            needed.add (config.headSize);
    }
    // Only a shortfall throws here; a longer weight list passes this check.
    needed.add (1); // head scale
    if (needed.exceeds (weightCount))
        throw std::runtime_error ("Weight mismatch: provided " + std::to_string (weightCount)
                                  + " weights, but the model expects more.");
}

int64_t waveNetLayerCount (const std::vector<wavenet::LayerStackConfig>& configs)
{
    int64_t layers = 0;
    for (const auto& config : configs)
        layers += static_cast<int64_t> (config.dilations.size());
    return layers;
}

} // namespace neural
