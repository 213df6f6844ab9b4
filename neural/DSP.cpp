/*
 * Gives the amp models their default behaviour: a pass-through block, a do-nothing advance and
 * block check, and two warm-up loops that feed silence through whatever processing and advance a
 * model overrides.
 */
#include "neural/DSP.h"

#include <algorithm>
#include <vector>

namespace neural
{

DSP::DSP (double expectedSampleRate) : expectedSampleRate (expectedSampleRate) {}

void DSP::warmUp()
{
    for (int32_t i = 0; i < warmUpSampleCount; ++i)
    {
        double sample = 0.0;
        // Processed in place, with each frame paired with its advance.
        processSamples (&sample, &sample, 1);
        advance (1);
    }
}

void DSP::processSamples (double* input, double* output, int32_t numFrames)
{
    if (input == output)
        return;
    for (int32_t i = 0; i < numFrames; ++i)
        output[i] = input[i];
}

void DSP::advance (int32_t) {}

void DSP::prepareForBlocks (int32_t) {}

void DSP::warmUpInBlocks (int32_t maxFramesPerBlock)
{
    if (warmUpSampleCount <= 0)
        return;
    // Example: 1000 warm-up samples with blocks of up to 256 run as 256, 256, 256 and 232. The
    // lower bound of 1 guards against a zero block limit.
    const int32_t blockFrames = std::clamp (maxFramesPerBlock, int32_t { 1 }, warmUpSampleCount);
    std::vector<double> silence (static_cast<size_t> (blockFrames));
    for (int32_t done = 0; done < warmUpSampleCount;)
    {
        const int32_t framesInBlock = std::min (blockFrames, warmUpSampleCount - done);
        // Refilled for each block, because in-place processing leaves the previous block's output
        // in the buffer.
        std::fill (silence.begin(), silence.begin() + framesInBlock, 0.0);
        processSamples (silence.data(), silence.data(), framesInBlock);
        advance (framesInBlock);
        done += framesInBlock;
    }
}

void DSP::setLoudnessDb (double newLoudnessDb)
{
    loudnessDb = newLoudnessDb;
    hasLoudness = true;
}

} // namespace neural
