#pragma once

#include "dsp/History.h"
#include "dsp/IrSampleData.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace dsp
{
namespace convolution
{
class PartitionedConvolver;
}

// The cabinet convolver: convolves input channel 0 with an impulse response of
// at most maxTapCount taps and writes the result to every output channel.
// The first taps run in direct form, the rest as FFT partitions, which adds
// no latency; the output equals the direct form up to float rounding.
//
// Built once, on the message thread or a worker thread, from a WAV file or
// from sample data, resampled to the running rate when the source rate
// differs; its taps never change afterwards. Only the taps are kept: a file
// is read no further than its first taps need, and the source samples are
// freed once the taps are built. processFrames() runs on the audio thread only and
// allocates nothing for a block whose frame count is not larger than one seen
// before (at an unchanged channel count). Shared-owned by the processor's
// banks and slots; one thread runs it at a time.
//
// An impulse response without taps (a refused file, no samples, a source or
// running rate of 0 or below) is used like any other and outputs silence.
class ImpulseResponse : public History
{
public:
    // Longest impulse response kept: about 170 ms at 48000 Hz.
    static constexpr size_t maxTapCount = 8192;
    // Reads path (UTF-8) with the WAV reader and keeps its result code as the
    // load status; builds taps for sampleRate (Hz) only on Success (0). Never
    // throws for a bad file: the reader's line on standard error is the report.
    // Reads only the samples that the first maxTapCount resampled ones depend
    // on, so a long recording costs no more than a short response.
    ImpulseResponse (const char* path, double sampleRate);

    // Load status 0; builds taps for sampleRate (Hz) from data.
    ImpulseResponse (const IrSampleData& data, double sampleRate);

    ~ImpulseResponse() override;

    // Checks nothing and throws nothing: reserveFrames() refuses what a block
    // cannot run. A block of no channels sizes the outputs to none and leaves
    // the history alone. A block longer than any reserved one grows the
    // history (clearing past input), an allocation that the processor never
    // lets happen on the audio thread.
    double** processFrames (double** inputs, size_t numChannels, size_t numFrames) noexcept override;
    // Throws std::runtime_error "Zero channels?" when numChannels is 0,
    // before anything is sized.
    void reserveFrames (size_t numChannels, size_t maxFrames) override;

    // Continues from past (count samples, the most recent last; anything
    // older counts as silence) as if this response had processed it: what it
    // heard before, however long ago, is gone. sameInput, when not null, is a
    // response that has processed exactly that input; taking over its
    // convolver's state is cheaper than computing it. Allocates nothing once
    // reserveFrames() has run; before that it does nothing. Audio thread.
    void resumeWithPast (const float* past, size_t count, const ImpulseResponse* sameInput) noexcept;

    // The WAV reader's result code, or 0 when built from sample data.
    int getLoadStatus() const noexcept { return loadStatus; }
    // The scaled response in reverse order; empty when there is nothing to
    // convolve with.
    const std::vector<float>& getTaps() const noexcept { return taps; }
    // Hz, the rate this impulse response runs at.
    double getSampleRate() const noexcept { return sampleRate; }

    // How many samples of a source recorded at sourceRate Hz the taps depend
    // on: the rest of a longer source never reaches them.
    size_t sourceSamplesNeeded (double sourceRate) const noexcept;

protected:
    // Resamples source (recorded at sourceRate Hz), truncates to maxTapCount,
    // scales by 10^-0.9 × 48000 / rate and reverses; run once, by the
    // constructors.
    void buildTaps (const std::vector<float>& source, double sourceRate);

    // Makes room in the history (rewinding when the block would reach its
    // end) and writes input channel 0 as floats at historyIndex. inputs holds
    // at least one channel.
    void appendInputToHistory (double** inputs, size_t numFrames);

    int loadStatus = 0;
    double sampleRate; // Hz
    std::vector<float> taps;
    // Built with the taps; reads them and the history.
    std::unique_ptr<convolution::PartitionedConvolver> convolver;
};

} // namespace dsp
