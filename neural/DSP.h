#pragma once

#include <cstdint>

namespace neural
{

// The abstract amp model: a mono network that turns a block of double samples
// into a block of double samples and keeps whatever history it needs between
// blocks.
//
// A model is used by one thread at a time: built and warmed up on the message
// thread, then run on the audio thread. Callers pair every processSamples()
// with an advance() of the same frame count.
class DSP
{
public:
    explicit DSP (double expectedSampleRate);
    virtual ~DSP() = default;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    // Runs warmUpSampleCount single frames of silence through the model, so its
    // history holds the model's own response to silence. Passes on whatever
    // processSamples() throws.
    virtual void warmUp();

    // Writes numFrames output samples computed from numFrames input samples.
    // input and output may be the same buffer. The base copies input to output.
    virtual void processSamples (double* input, double* output, int32_t numFrames);

    // Marks the numFrames samples of the last processSamples() call as consumed.
    // The base does nothing.
    virtual void advance (int32_t numFrames);

    // Checks, on the message thread before audio runs, that the model takes
    // blocks of up to maxFramesPerBlock frames; throws std::runtime_error
    // naming the limit when it does not. The block calls themselves check
    // nothing. The base takes any block.
    virtual void prepareForBlocks (int32_t maxFramesPerBlock);

    // The same silence as warmUp(), run as blocks of at most maxFramesPerBlock
    // frames. Only for models whose output does not depend on how the input is
    // cut into blocks; the history is then the same up to float rounding.
    // Allocates one block of scratch; message thread only.
    void warmUpInBlocks (int32_t maxFramesPerBlock);

    void setLoudnessDb (double newLoudnessDb);

    bool getHasLoudness() const noexcept { return hasLoudness; }
    double getLoudnessDb() const noexcept { return loudnessDb; }
    double getExpectedSampleRate() const noexcept { return expectedSampleRate; }
    int32_t getWarmUpSampleCount() const noexcept { return warmUpSampleCount; }

protected:
    bool hasLoudness = false;
    double loudnessDb = 0.0; // dB, from the model file's metadata
    double expectedSampleRate; // Hz, the rate the model was made for
    // Set by each architecture's constructor.
    int32_t warmUpSampleCount = 0;
};

} // namespace neural
