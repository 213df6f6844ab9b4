#pragma once

#include "dsp/RateRatio.h"

#include <cstdint>
#include <vector>

namespace dsp
{

// A streaming sample-rate converter for one or two channels: a polyphase
// windowed-sinc filter with one row of taps for every position an output
// sample can take between two input samples, so every output is one dot
// product.
//
// The filter is linear-phase and centred on the output's own time: output
// frame k is the band-limited input at the time of output frame k less the
// output delay given to prepare(). It reads lookAheadFrames() input frames
// beyond that time, so an output frame is made only once they have arrived.
//
// Response, for a conversion between a rate of at least 44.1 kHz and one of
// 48 kHz or more: flat within 0.05 dB up to 18 kHz, and at least 90 dB down
// from the lower rate less 20 kHz on (24.1 kHz between 44.1 and 48 kHz, 28
// kHz from 48 kHz upwards). So neither images nor aliases of anything below
// 20 kHz land anywhere below 20 kHz, which keeps the filter, and its delay,
// short. Between lower rates the same shape is scaled down to the lower rate.
//
// prepare() allocates (message thread, before audio runs); push() and
// produce() neither allocate, lock nor throw (audio thread). One thread at a
// time.
class RateConverter
{
public:
    static constexpr int maxChannels = 2;

    // Builds the filter for inputRate to outputRate (Hz), stepping through the
    // input by ratio (RateRatio::between, or the inverse of the ratio of a
    // converter it pairs with), for pushes of up to maxInputFramesPerPush
    // frames, with outputs delayed by outputDelayFrames output frames. Then
    // reset().
    void prepare (double inputRate, double outputRate, RateRatio ratio, int maxInputFramesPerPush, int outputDelayFrames);

    // Silence in the past, no input taken, the next output is frame 0.
    void reset();

    // As if inputFramesTaken frames and outputsMade outputs had gone through
    // since reset(), all forgotten as silence: the next output keeps the
    // phase it would have had, and the next input is frame 0 again.
    void resetAt (std::int64_t inputFramesTaken, std::int64_t outputsMade);

    // How many outputs a converter fed inputFrames frames since reset() has
    // made, when every output the input allows was taken.
    std::int64_t outputsAllowedBy (std::int64_t inputFrames) const;

    // Takes numFrames frames of numChannels (1 or 2) channels. Pushes longer
    // than prepare() allowed are taken in parts.
    void push (const float* const* input, int numChannels, int numFrames);

    // Writes as many output frames as the input so far allows, at most
    // maxFrames, into numChannels channels; returns how many.
    int produce (float* const* output, int numChannels, int maxFrames);

    // Input frames the filter reads beyond an output's own time, for inputRate
    // to outputRate: what a converter adds to the delay of a chain it feeds.
    static int lookAheadFrames (double inputRate, double outputRate);

private:
    void makeRoomFor (int numFrames);

    RateRatio ratio;
    int halfTaps = 0; // lookAheadFrames(): taps reach this far either side
    int tapCount = 0; // per row: 2 × halfTaps
    std::vector<float> rows; // ratio.outputFrames rows, one per position
    int outputDelay = 0;
    int maxPush = 1;

    // Input frames by their number since reset(); frames before 0 are silence.
    std::vector<float> history[maxChannels];
    std::int64_t historyStart = 0; // number of the frame at history[c][0]
    int historyLength = 0; // frames held
    std::int64_t inputCount = 0; // frames pushed since reset()

    // The next output's position: input frame whole + phase / ratio.outputFrames.
    std::int64_t whole = 0;
    int phase = 0;
};

} // namespace dsp
