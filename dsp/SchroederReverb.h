#pragma once

#include <cstddef>
#include <cstdint>

namespace dsp
{

// One damped feedback comb of the reverb.
struct CombFilter
{
    float* buffer; // size floats, owned
    uint16_t size;
    int32_t index;
    float damp;
    float feedback;
    float filterStore; // low-pass state of the feedback path
};

// One delay stage of the reverb. Despite its name it has no coefficient and
// neither feeds back nor forward: a plain delay of size samples.
struct AllPassFilter
{
    float* buffer; // size floats, owned
    uint16_t size;
    int32_t index;
};

// A stereo Schroeder reverb: the mono sum of the input feeds eight damped
// combs per channel, each channel's comb sum passes four delay stages, the two
// results are mixed by width, high-passed (a fixed 100 Hz corner at 44100 Hz)
// and written into the caller's wet rings. The dry input is scaled down in
// place at the same time.
//
// Created on the message thread by reverbCreate(), released by
// reverbRelease(); between the two it belongs to its owner, who may rewrite
// wet, width and roomSize between reverbProcess() calls (audio thread). No
// operation locks; reverbProcess() never allocates.
struct SchroederReverb
{
    CombFilter* combs[2][8]; // [left, right][comb], owned
    AllPassFilter* allPasses[2][4]; // [left, right][stage], owned
    float wet; // reverbCreate() stores three times its wet argument
    float wet1; // (1 + width) * wet / 2, refreshed every sample
    float wet2; // (1 - width) * wet / 2, refreshed every sample
    float width; // 0 to 1
    float roomSize;
    float hpB0, hpB1, hpB2, hpA1, hpA2;
    float hpX1[2], hpX2[2], hpY1[2], hpY2[2]; // high-pass state, [left, right]
};

// The length of the caller's wet rings.
constexpr int reverbRingLength = 8192;

// Where reverbCreate() takes its memory from: count zeroed elements of size
// bytes, which std::free releases, or null when there is none. A test passes
// one that fails on purpose.
using ReverbAllocator = void* (*) (std::size_t count, std::size_t size);

// Builds a reverb with empty combs, delay stages and high-pass state, taking
// its memory from allocate (std::calloc when null). When an allocation fails,
// prints which one to standard output, releases what it had taken and returns
// null: the owner goes without a reverb rather than ending the process.
SchroederReverb* reverbCreate (float width, float wet, float damp, float roomSize, ReverbAllocator allocate = nullptr);

// Frees the reverb, its filters and their buffers. Accepts a null pointer.
void reverbRelease (SchroederReverb* reverb);

// How long, in samples, the wet output takes to fall by decayDb once the
// input has stopped, at most: the longest delay chain, then the slowest comb,
// whose loop loses no more than its feedback factor per round at any
// frequency, so decays no slower than that. For a reverb of roomSize.
double reverbDecaySamples (float roomSize, double decayDb);

// Runs numSamples samples (nothing when numSamples <= 0). left and right are
// scaled by the dry level in place; for a mono signal pass one buffer as both
// with mode 1, any other mode is stereo. The wet signal goes into
// wetRingLeft/Right (reverbRingLength floats each) from *ringIndex on, which
// advances with wrap-around. Checks nothing: *ringIndex must lie in
// [0, reverbRingLength) and the buffers must hold numSamples floats.
void reverbProcess (SchroederReverb* reverb, float* left, float* right, float* wetRingLeft, float* wetRingRight,
                    int* ringIndex, int numSamples, int mode);

// As reverbProcess(), with the wet level (and with it the dry level) taken
// from wetLevels[i] at sample i; reverb->wet holds the last one afterwards.
void reverbProcessRamped (SchroederReverb* reverb, float* left, float* right, float* wetRingLeft, float* wetRingRight,
                          int* ringIndex, int numSamples, int mode, const float* wetLevels);

// Empties the combs, the delay stages and the high-pass, as reverbCreate()
// left them: what was played before is gone. The caller's rings are its own.
void reverbClear (SchroederReverb* reverb);

} // namespace dsp
