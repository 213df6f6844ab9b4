/*
 * Keeps a delayed copy of each part's input, then blends the chain's output with it. keepDry()
 * must run before mix() on the same part, since mix() reads the copy keepDry() left. position
 * counts frames toward fully bypassed (0) or fully on (fadeLength), and sets the blend.
 */
#include "processor/stages/BypassStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>
#include <cmath>

BypassStage::BypassStage()
{
    for (auto& channel : dry)
        channel.assign ((size_t) maxFrames, 0.0f);
}

void BypassStage::prepare (double sampleRate, int latencyFrames)
{
    // At least one frame, so mix() never divides by zero; at 48000 Hz this is 720 frames.
    fadeLength = std::max (1, (int) (sampleRate * SignalChainConstants::bypassCrossfadeSeconds));
    // Only the first prepare starts fully on; later ones keep the blend, cut to the new length.
    if (! started)
        position = fadeLength;
    position = std::min (position, fadeLength);
    latency = std::max (0, latencyFrames);
    delayPosition = 0;
    for (auto& line : delayLines)
        line.assign ((size_t) latency, 0.0f);
    started = true;
}

void BypassStage::keepDry (const juce::AudioBuffer<float>& block, int numChannels)
{
    const auto numFrames = std::min (block.getNumSamples(), maxFrames);
    numChannels = std::min (numChannels, 2);
    const auto start = delayPosition;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = block.getReadPointer (channel);
        auto* delayed = dry[(size_t) channel].data();
        if (latency == 0)
        {
            std::copy_n (input, numFrames, delayed);
            continue;
        }
        auto& line = delayLines[(size_t) channel];
        auto index = start;
        // Each slot is read before it is overwritten, so the dry signal lags the input by exactly
        // latency frames.
        for (int frame = 0; frame < numFrames; ++frame)
        {
            delayed[frame] = line[(size_t) index];
            line[(size_t) index] = input[frame];
            index = index + 1 < latency ? index + 1 : 0;
        }
    }
    // With latency 100, start 90 and 30 frames, the next part starts at index 20.
    if (latency > 0)
        delayPosition = (int) ((start + numFrames) % latency);
}

void BypassStage::mix (juce::AudioBuffer<float>& block, int numChannels, bool bypassed)
{
    const auto numFrames = std::min (block.getNumSamples(), maxFrames);
    numChannels = std::min (numChannels, 2);
    const auto target = bypassed ? 0 : fadeLength;
    if (position == target)
    {
        if (bypassed)
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, dry[(size_t) channel].data(), numFrames);
        return;
    }

    const auto step = bypassed ? -1 : 1;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        // One step per frame toward the target, so reversing mid-fade goes on from the current
        // blend.
        if (position != target)
            position += step;
        // Raised cosine over the chain's share: no corner at either end.
        const auto chainShare = (float) (0.5 - 0.5 * std::cos (3.141592653589793 * (double) position / (double) fadeLength));
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* output = block.getWritePointer (channel);
            output[frame] = chainShare * output[frame] + (1.0f - chainShare) * dry[(size_t) channel][(size_t) frame];
        }
    }
}
