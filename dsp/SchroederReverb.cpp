/*
 * Implements the stereo reverb declared in the header as free functions over a plain record.
 * reverbCreate() builds the record, its combs and its delay stages from fixed length tables
 * through a pluggable zeroing allocator, and hands a partial build to reverbRelease() when an
 * allocation fails. runReverb() pushes each sample through combStep(), delayStep() and
 * highPassStep() and writes the result into the caller's wet rings, while reverbClear() zeroes
 * that state in place. wet, width and roomSize are read from the record at every sample, so edits
 * between calls take effect on the next call.
 */
#include "dsp/SchroederReverb.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The rounding of every step is part of the reverb's sound: keep the compiler
// from fusing products and sums into single-rounding operations.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace dsp
{
namespace
{

// Each right-channel length is the left one plus 23, and all of them fit the uint16_t size fields.
constexpr uint16_t combLengths[2][8] = {
    { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 },
    { 1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640 },
};
constexpr uint16_t delayLengths[2][4] = {
    { 556, 441, 341, 225 },
    { 579, 464, 364, 248 },
};

// std::calloc meets the ReverbAllocator contract: zeroed memory that std::free releases.
void* zeroedAllocation (size_t count, size_t size)
{
    return std::calloc (count, size);
}

// Says which allocation failed; the caller then gives up the whole reverb.
void reportFailedAllocation (const char* text)
{
    std::fputs (text, stdout);
    std::fflush (stdout);
}

template <typename Record>
Record* allocateZeroed (ReverbAllocator allocate, size_t count, const char* failureText)
{
    auto* memory = static_cast<Record*> (allocate (count, sizeof (Record)));
    if (memory == nullptr)
        reportFailedAllocation (failureText);
    return memory;
}

float combStep (CombFilter& comb, float input, float roomSize)
{
    // Recomputed from roomSize on every sample, so an owner's change applies at once: roomSize 0.5
    // gives 0.84.
    comb.feedback = roomSize * 0.28f + 0.7f;
    const float out = comb.buffer[comb.index];
    // A one-pole low-pass in the loop: damp 0 passes the delayed sample unchanged, and a larger
    // damp keeps more of the previous store.
    comb.filterStore = (1.0f - comb.damp) * out + comb.damp * comb.filterStore;
    // The slot is read before it is written, so the loop delay is exactly size samples.
    comb.buffer[comb.index] = comb.filterStore * comb.feedback + input;
    // Same as (index + 1) % size for an index inside the ring, without a division.
    comb.index = comb.index + 1 < comb.size ? comb.index + 1 : 0;
    return out;
}

float delayStep (AllPassFilter& stage, float input)
{
    const float out = stage.buffer[stage.index];
    stage.buffer[stage.index] = input;
    stage.index = stage.index + 1 < stage.size ? stage.index + 1 : 0;
    return out;
}

float highPassStep (SchroederReverb& reverb, int channel, float x)
{
    // A direct-form biquad with separate input and output history for each channel.
    const float y = reverb.hpB1 * reverb.hpX1[channel] + reverb.hpB0 * x + reverb.hpB2 * reverb.hpX2[channel]
                    - reverb.hpA1 * reverb.hpY1[channel] - reverb.hpA2 * reverb.hpY2[channel];
    reverb.hpX2[channel] = reverb.hpX1[channel];
    reverb.hpX1[channel] = x;
    reverb.hpY2[channel] = reverb.hpY1[channel];
    reverb.hpY1[channel] = y;
    return y;
}

} // namespace

SchroederReverb* reverbCreate (float width, float wet, float damp, float roomSize, ReverbAllocator allocate)
{
    if (allocate == nullptr)
        allocate = zeroedAllocation;

    auto* reverb = allocateZeroed<SchroederReverb> (allocate, 1, "Schroeder reverb allocation failed!\n");
    if (reverb == nullptr)
        return nullptr;
    // Stored tripled; runReverb's dry level 1 - wet / 3 recovers the argument, so wet 0.3 is
    // stored as 0.9 and gives dry 0.7.
    reverb->wet = wet * 3.0f;
    reverb->width = width;
    reverb->roomSize = roomSize;
    reverb->wet1 = (width + 1.0f) * (reverb->wet * 0.5f);
    reverb->wet2 = (1.0f - width) * (reverb->wet * 0.5f);

    // The record starts zeroed, so reverbRelease() can take back a reverb
    // whose filters are only partly there.
    const auto giveUp = [reverb]() -> SchroederReverb* {
        reverbRelease (reverb);
        return nullptr;
    };

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < 8; ++k)
        {
            auto* comb = allocateZeroed<CombFilter> (allocate, 1, "Comb filter allocation failed!\n");
            if (comb == nullptr)
                return giveUp();
            // Stored before its buffer is allocated, so giveUp() frees the comb even when the
            // buffer allocation fails.
            reverb->combs[channel][k] = comb;
            comb->buffer = allocateZeroed<float> (allocate, combLengths[channel][k], "Comb filter buffer allocation failed!\n");
            if (comb->buffer == nullptr)
                return giveUp();
            comb->size = combLengths[channel][k];
            comb->index = 0;
            comb->damp = damp * 0.4f;
            comb->feedback = reverb->roomSize * 0.28f + 0.7f;
            comb->filterStore = 0.0f;
        }
        for (int k = 0; k < 4; ++k)
        {
            auto* stage = allocateZeroed<AllPassFilter> (allocate, 1, "All-pass filter allocation failed!\n");
            if (stage == nullptr)
                return giveUp();
            reverb->allPasses[channel][k] = stage;
            stage->buffer = allocateZeroed<float> (allocate, delayLengths[channel][k], "All-pass filter buffer allocation failed!\n");
            if (stage->buffer == nullptr)
                return giveUp();
            stage->size = delayLengths[channel][k];
            stage->index = 0;
        }
    }

    // Butterworth high-pass by the bilinear transform, corner pi * 100 / 44100:
    // voiced at 44100 Hz and deliberately not retuned to the running rate.
    const float k = static_cast<float> (std::tan (0.0071237928652829775));
    const float q = static_cast<float> (1.0 / std::sqrt (2.0));
    const float kSquared = k * k;
    // n is the shared denominator of the bilinear-transform coefficients.
    const float n = kSquared * q + k + q;
    reverb->hpB0 = q / n;
    reverb->hpB1 = -2.0f * q / n;
    reverb->hpB2 = q / n;
    reverb->hpA1 = 2.0f * q * (kSquared - 1.0f) / n;
    reverb->hpA2 = (kSquared * q - k + q) / n;
    for (int channel = 0; channel < 2; ++channel)
    {
        reverb->hpX1[channel] = reverb->hpX2[channel] = 0.0f;
        reverb->hpY1[channel] = reverb->hpY2[channel] = 0.0f;
    }
    return reverb;
}

double reverbDecaySamples (float roomSize, double decayDb)
{
    // Within a channel the delay stages run in series, so their lengths add (1563 left, 1655
    // right); only the longest comb bounds the tail.
    double longestComb = 0.0, longestChain = 0.0;
    for (int channel = 0; channel < 2; ++channel)
    {
        double chain = 0.0;
        for (const auto length : delayLengths[channel])
            chain += length;
        longestChain = std::fmax (longestChain, chain);
        for (const auto length : combLengths[channel])
            longestComb = std::fmax (longestComb, length);
    }

    // The damping low-pass passes a constant whole and everything else less.
    const float feedback = roomSize * 0.28f + 0.7f;
    // Each round of the slowest comb scales it by the feedback. roomSize 0.5 gives 0.84, about
    // 1.51 dB per round, so 60 dB takes 1640 × 60 / 1.51, about 65,000 samples, plus the
    // 1655-sample chain.
    const auto lossPerRoundDb = -20.0 * std::log10 ((double) feedback);
    // A negative decayDb counts as 0, which leaves just the chain.
    return longestChain + longestComb * std::fmax (0.0, decayDb) / lossPerRoundDb;
}

void reverbRelease (SchroederReverb* reverb)
{
    // std::free ignores null, so filters left missing by a failed reverbCreate() are passed over.
    if (reverb == nullptr)
        return;
    for (int channel = 0; channel < 2; ++channel)
    {
        for (auto* comb : reverb->combs[channel])
        {
            // A comb's buffer is reached only through the comb, so it is freed only when the comb
            // exists.
            if (comb != nullptr)
                std::free (comb->buffer);
            std::free (comb);
        }
        for (auto* stage : reverb->allPasses[channel])
        {
            if (stage != nullptr)
                std::free (stage->buffer);
            std::free (stage);
        }
    }
    std::free (reverb);
}

namespace
{
// The block loop, with the wet level fixed for the call or, with wetLevels,
// taken per sample together with its dry level.
template <bool perSampleWet>
void runReverb (SchroederReverb* reverb, float* left, float* right, float* wetRingLeft, float* wetRingRight,
                int* ringIndex, int numSamples, int mode, const float* wetLevels)
{
    if (numSamples <= 0)
        return;

    float dry = static_cast<float> (1.0 - static_cast<double> (reverb->wet) / 3.0);
    // With one buffer passed as both channels, it is scaled by dry only once, through right[i].
    const bool sharedBuffer = left == right;

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (perSampleWet)
        {
            reverb->wet = wetLevels[i];
            dry = static_cast<float> (1.0 - static_cast<double> (reverb->wet) / 3.0);
        }

        // Every comb on both channels takes the same mono sum, scaled by 0.015. The sum is read
        // before the dry scaling below overwrites the samples.
        const float input = (right[i] + left[i]) * 0.015f;

        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int k = 0; k < 8; ++k)
        {
            sumL += combStep (*reverb->combs[0][k], input, reverb->roomSize);
            sumR += combStep (*reverb->combs[1][k], input, reverb->roomSize);
        }

        float outL = sumL;
        float outR = sumR;
        for (int k = 0; k < 4; ++k)
        {
            outL = delayStep (*reverb->allPasses[0][k], outL);
            outR = delayStep (*reverb->allPasses[1][k], outR);
        }

        // Recomputed every sample from the current wet and width, which the owner or wetLevels may
        // have changed.
        reverb->wet1 = (reverb->width + 1.0f) * (reverb->wet * 0.5f);
        reverb->wet2 = (1.0f - reverb->width) * (reverb->wet * 0.5f);

        right[i] = dry * right[i];
        if (! sharedBuffer)
            left[i] = dry * left[i];

        const float wetL = (outL * reverb->wet1 + outR * reverb->wet2) * reverb->wet;
        const float wetR = (outR * reverb->wet1 + outL * reverb->wet2) * reverb->wet;

        const int j = *ringIndex;
        // Each channel's high-pass keeps its own history, and both write at the shared ring
        // position.
        wetRingLeft[j] = highPassStep (*reverb, 0, wetL);
        wetRingRight[j] = highPassStep (*reverb, 1, wetR);
        // Mode 1 writes the average of both channels into the left ring; the right ring keeps its
        // own value.
        if (mode == 1)
            wetRingLeft[j] = static_cast<float> (0.5 * static_cast<double> (wetRingLeft[j])
                                                 + 0.5 * static_cast<double> (wetRingRight[j]));

        *ringIndex = j + 1 < reverbRingLength ? j + 1 : 0;
    }
}
} // namespace

void reverbProcess (SchroederReverb* reverb, float* left, float* right, float* wetRingLeft, float* wetRingRight,
                    int* ringIndex, int numSamples, int mode)
{
    // Both entry points share one loop; the template flag leaves out the per-sample wet read in
    // the fixed case.
    runReverb<false> (reverb, left, right, wetRingLeft, wetRingRight, ringIndex, numSamples, mode, nullptr);
}

void reverbProcessRamped (SchroederReverb* reverb, float* left, float* right, float* wetRingLeft, float* wetRingRight,
                          int* ringIndex, int numSamples, int mode, const float* wetLevels)
{
    runReverb<true> (reverb, left, right, wetRingLeft, wetRingRight, ringIndex, numSamples, mode, wetLevels);
}

void reverbClear (SchroederReverb* reverb)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        // Keeps every allocation, size and setting and zeroes only the state, so nothing is
        // reallocated.
        for (auto* comb : reverb->combs[channel])
        {
            std::fill (comb->buffer, comb->buffer + comb->size, 0.0f);
            comb->filterStore = 0.0f;
            comb->index = 0;
        }
        for (auto* stage : reverb->allPasses[channel])
        {
            std::fill (stage->buffer, stage->buffer + stage->size, 0.0f);
            stage->index = 0;
        }
        reverb->hpX1[channel] = reverb->hpX2[channel] = 0.0f;
        reverb->hpY1[channel] = reverb->hpY2[channel] = 0.0f;
    }
}

} // namespace dsp
