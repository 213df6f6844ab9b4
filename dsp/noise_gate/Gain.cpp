/*
 * Scales each input sample by the gain that the attached Trigger's reduction gives for the same
 * channel and frame, after checking that the block's shape matches the Trigger's last block. The
 * Trigger writes reductionDb directly as a friend, while reserveFrames only sizes it.
 */
#include "dsp/noise_gate/Gain.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace dsp::noise_gate
{

Gain::Gain() = default;

Gain::~Gain() = default;

double** Gain::processFrames (double** inputs, size_t numChannels, size_t numFrames)
{
    sizeOutputs (numChannels, numFrames);

    // The expected shape comes from the Trigger's last copy. After reserveFrames alone, each
    // channel is empty, so any block with frames throws until the Trigger has run.
    const size_t expectedChannels = reductionDb.size();
    if (expectedChannels != numChannels)
        throw std::runtime_error ("Gain module expected to operate on " + std::to_string (expectedChannels)
                                  + "channels, but " + std::to_string (numChannels) + " were provided.");
    // With no channels, only an empty block passes.
    if (expectedChannels == 0)
    {
        if (numFrames > 0)
            throw std::runtime_error ("No channels expected by gain module, yet " + std::to_string (numFrames)
                                      + " were provided?");
        return outputPointerArray();
    }
    const size_t expectedFrames = reductionDb[0].size();
    if (expectedFrames != numFrames)
        throw std::runtime_error ("Gain module expected to operate on " + std::to_string (expectedFrames)
                                  + "frames, but " + std::to_string (numFrames) + " were provided.");

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const double* reduction = reductionDb[channel].data();
        const double* input = inputs[channel];
        double* output = outputs[channel].data();
        // A reduction of -10 dB gives a factor of 10^-1, so a sample of 0.5 becomes 0.05. A
        // reduction of 0 dB leaves the sample unchanged.
        for (size_t frame = 0; frame < numFrames; ++frame)
            output[frame] = std::pow (10.0, reduction[frame] / 10.0) * input[frame];
    }
    return outputPointerArray();
}

void Gain::reserveFrames (size_t numChannels, size_t maxFrames)
{
    DSP::reserveFrames (numChannels, maxFrames);
    // The Trigger copies its reductions in; copies into vectors of this
    // capacity allocate nothing.
    reductionDb.resize (numChannels);
    for (auto& channel : reductionDb)
        channel.reserve (maxFrames);
}

} // namespace dsp::noise_gate
