#pragma once

#include <cstddef>
#include <vector>

namespace dsp
{

// The base of the multichannel block processors of the signal chain.
//
// A block call takes numChannels input pointers of numFrames doubles each,
// writes numFrames samples into each of numChannels output channels that the
// processor owns, and returns pointers to them. The returned array and the
// samples it points to stay valid until the next processFrames() or
// sizeOutputs() call or the processor's destruction.
//
// One thread at a time: built on the message thread, then run only on the
// audio thread. Blocks of an unchanged shape allocate nothing; a block of a
// frame count already seen (with the same channel count) allocates nothing
// either, since channels keep their capacity.
class DSP
{
public:
    DSP();
    virtual ~DSP();

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    // Never writes to the inputs and never keeps them. Implementations call
    // sizeOutputs() first and return outputPointerArray() last.
    virtual double** processFrames (double** inputs, size_t numChannels, size_t numFrames) = 0;

    // Brings the outputs to numChannels channels of numFrames samples each.
    // Returns at once, keeping the last block's samples, when the shape is
    // unchanged. Overriders call this base version first.
    virtual void sizeOutputs (size_t numChannels, size_t numFrames);

    // Sizes every buffer for blocks of up to maxFrames frames of numChannels
    // channels, so that no later block of that shape or smaller allocates.
    // For the message thread, before audio runs. Overriders call this base
    // version first.
    virtual void reserveFrames (size_t numChannels, size_t maxFrames);

protected:
    // Points every entry of mOutputPointers at its channel's first sample (a
    // resize may have moved it) and returns mOutputPointers.
    double** outputPointerArray();

    // One channel per output, each as long as the last block.
    std::vector<std::vector<double>> outputs;
    // Owned heap array of outputPointerCount entries; null until the first block.
    double** mOutputPointers = nullptr;
    size_t outputPointerCount = 0;
};

} // namespace dsp
