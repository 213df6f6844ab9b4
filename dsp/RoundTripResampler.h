#pragma once

#include "dsp/RateConverter.h"
#include "dsp/RateRatio.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dsp
{

// Runs a process that must see its own sample rate inside a stream at another
// rate: each host block is converted to the inner rate, handed to the process
// in blocks of at most maxInnerFrames, converted back and written over the
// host block. The host gets exactly as many frames back as it gave, delayed by
// latencyFrames() host frames; the process's own delay comes on top.
//
// When the rates are equal, isActive() is false and the caller runs its
// process on the host block itself, untouched.
//
// prepare() allocates (message thread, before audio runs); process() neither
// allocates, locks nor throws (audio thread).
class RoundTripResampler
{
public:
    static constexpr int maxChannels = RateConverter::maxChannels;

    void prepare (double hostRate, double innerRate, int maxInnerFrames);

    bool isActive() const { return active; }

    // The delay the two conversions add, in host frames: the least that lets
    // every host block come back whole. 0 when not active.
    int latencyFrames() const { return latency; }

    // Forgets what is in flight and takes the phase a pair run from host frame
    // 0 has at host frame position, so that what follows lines up with the
    // host's timeline. Audio thread; nothing when not active.
    void startAt (std::int64_t position);

    // Converts numFrames frames of numChannels (1 or 2) host channels in place.
    // processInner (float* const* innerChannels, int numInnerFrames) runs on
    // each inner block, in place; it may be called with 0 frames.
    template <typename InnerProcess>
    void process (float* const* hostChannels, int numChannels, int numFrames, InnerProcess&& processInner)
    {
        numChannels = std::clamp (numChannels, 0, maxChannels);
        for (int start = 0; start < numFrames; start += hostChunk)
        {
            const auto frames = std::min (hostChunk, numFrames - start);
            float* host[maxChannels] = {};
            for (int channel = 0; channel < numChannels; ++channel)
                host[channel] = hostChannels[channel] + start;

            toInner.push (host, numChannels, frames);
            const auto innerFrames = toInner.produce (innerChannels, numChannels, maxInner);
            processInner (static_cast<float* const*> (innerChannels), innerFrames);
            toHost.push (innerChannels, numChannels, innerFrames);

            const auto made = toHost.produce (host, numChannels, frames);
            // The latency is chosen so that this never happens.
            for (int channel = 0; channel < numChannels; ++channel)
                std::fill (host[channel] + made, host[channel] + frames, 0.0f);
        }
    }

private:
    bool active = false;
    int latency = 0;
    int maxInner = 0;
    int hostChunk = 1; // host frames per conversion, so that no inner block exceeds maxInner

    RateConverter toInner;
    RateConverter toHost;
    std::vector<float> innerSamples[maxChannels];
    float* innerChannels[maxChannels] = {};
};

} // namespace dsp
