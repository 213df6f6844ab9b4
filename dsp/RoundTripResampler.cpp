#include "dsp/RoundTripResampler.h"

#include <cstdint>

namespace dsp
{

void RoundTripResampler::prepare (double hostRate, double innerRate, int maxInnerFrames)
{
    const auto ratio = RateRatio::between (hostRate, innerRate);
    active = ! ratio.isUnity();
    latency = 0;
    maxInner = std::max (3, maxInnerFrames);
    if (! active)
        return;

    // A host chunk of c frames gives at most c × outputFrames / inputFrames + 1 inner frames.
    hostChunk = (int) std::max<std::int64_t> (1, (std::int64_t) (maxInner - 2) * ratio.inputFrames / ratio.outputFrames);

    // Host frame k goes back out once it has come in, so the way back must
    // wait for the inner frames that both filters read ahead of it: the inward
    // filter's look-ahead in host frames, and the outward one's in inner
    // frames, which are inputFrames / outputFrames host frames each.
    const auto inwardLookAhead = RateConverter::lookAheadFrames (hostRate, innerRate);
    const auto outwardLookAhead = RateConverter::lookAheadFrames (innerRate, hostRate);
    latency = (int) (((std::int64_t) inwardLookAhead * ratio.outputFrames + (std::int64_t) outwardLookAhead * ratio.inputFrames)
                     / ratio.outputFrames);

    toInner.prepare (hostRate, innerRate, ratio, hostChunk, 0);
    toHost.prepare (innerRate, hostRate, ratio.inverse(), maxInner, latency);
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        innerSamples[channel].assign ((size_t) maxInner, 0.0f);
        innerChannels[channel] = innerSamples[channel].data();
    }
}

void RoundTripResampler::startAt (std::int64_t position)
{
    if (! active)
        return;
    // Continuously, every host block comes back whole: position frames in,
    // position frames out, and the inner frames between are all the inward
    // filter allowed.
    position = std::max<std::int64_t> (0, position);
    const auto innerFrames = toInner.outputsAllowedBy (position);
    toInner.resetAt (position, innerFrames);
    toHost.resetAt (innerFrames, position);
}

} // namespace dsp
