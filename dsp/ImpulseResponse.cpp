#include "dsp/ImpulseResponse.h"

#include "dsp/Resampler.h"
#include "dsp/WavFile.h"

#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace dsp
{

ImpulseResponse::ImpulseResponse (const char* path, double sampleRate_) : sampleRate (sampleRate_)
{
    std::vector<float> source;
    double sourceRate = 0.0;
    const auto result = wavfile::readMonoWav (path, source, sourceRate,
                                              [this] (double fileRate) { return sourceSamplesNeeded (fileRate); });
    loadStatus = static_cast<int> (result);
    if (result == wavfile::WavReadResult::Success)
        buildTaps (source, sourceRate);
    else
        convolver = std::make_unique<convolution::PartitionedConvolver> (taps.data(), 0);
}

ImpulseResponse::ImpulseResponse (const IrSampleData& data, double sampleRate_) : sampleRate (sampleRate_)
{
    buildTaps (data.samples, data.sampleRate);
}

ImpulseResponse::~ImpulseResponse() = default;

size_t ImpulseResponse::sourceSamplesNeeded (double sourceRate) const noexcept
{
    if (sourceRate == sampleRate)
        return maxTapCount;
    // The resampler yields nothing for such rates.
    if (! (sourceRate > 0.0) || ! (sampleRate > 0.0))
        return 0;
    // Resampled sample m lies at source sample m × sourceRate / sampleRate and
    // reads two neighbours on either side; the spare samples also cover the
    // rounding of the resampler's accumulated time. Stopping the source here
    // leaves the first maxTapCount resampled samples exactly as with the whole
    // source.
    const double needed = std::ceil (static_cast<double> (maxTapCount) * sourceRate / sampleRate) + 4.0;
    constexpr double most = static_cast<double> (std::numeric_limits<uint32_t>::max());
    return static_cast<size_t> (std::min (needed, most));
}

void ImpulseResponse::buildTaps (const std::vector<float>& source, double sourceRate)
{
    // NaN compares unequal, so a NaN rate goes to the resampler, which yields nothing.
    std::vector<float> resampled;
    const std::vector<float>* response = &source;
    if (sourceRate != sampleRate)
    {
        // The pad samples are the outer neighbours of the interpolation at both ends.
        std::vector<float> padded;
        padded.reserve (source.size() + 2);
        padded.push_back (0.0f);
        padded.insert (padded.end(), source.begin(), source.end());
        padded.push_back (0.0f);
        // Samples beyond the taps would be dropped at once, so none are made;
        // this also keeps absurdly low source rates from exhausting memory.
        resampleCatmullRom (padded, sourceRate, sampleRate, 0.0, resampled, maxTapCount);
        response = &resampled;
    }

    // A running rate that is not positive has no meaningful gain (it would be
    // infinite or negative): such a response gets no taps.
    const size_t tapCount = sampleRate > 0.0 ? std::min (maxTapCount, response->size()) : 0;
    // 10^-0.9 is 18 dB of headroom; the factor 48000 / rate keeps the level
    // when a higher rate spreads the same response over more taps.
    const auto gain = static_cast<float> (std::pow (10.0, -0.9) * 48000.0 / sampleRate);
    taps.resize (tapCount);
    for (size_t i = 0; i < tapCount; ++i)
        taps[tapCount - 1 - i] = gain * (*response)[i];
    if (tapCount >= 1)
        historyRequiredLength = tapCount - 1;
    convolver = std::make_unique<convolution::PartitionedConvolver> (taps.data(), taps.size());
}

void ImpulseResponse::reserveFrames (size_t numChannels, size_t maxFrames)
{
    if (numChannels == 0)
        throw std::runtime_error ("Zero channels?");
    const size_t historyLength = history.size();
    History::reserveFrames (numChannels, maxFrames);
    // A grown history has forgotten the past input; so does the convolver.
    if (history.size() != historyLength && convolver != nullptr)
        convolver->reset();
}

void ImpulseResponse::resumeWithPast (const float* past, size_t count, const ImpulseResponse* sameInput) noexcept
{
    if (history.size() <= historyRequiredLength)
        return;

    historyIndex = historyRequiredLength;
    const size_t kept = std::min (count, historyRequiredLength);
    const auto silentUpTo = history.begin() + static_cast<std::ptrdiff_t> (historyRequiredLength - kept);
    std::fill (history.begin(), silentUpTo, 0.0f);
    std::copy (past + (count - kept), past + count, silentUpTo);
    convolver->resume (history.data() + historyIndex, sameInput != nullptr ? sameInput->convolver.get() : nullptr);
}

void ImpulseResponse::appendInputToHistory (double** inputs, size_t numFrames)
{
    ensureHistoryCapacity (numFrames);
    if (historyIndex + numFrames >= history.size())
        shiftHistoryToFront();
    const double* input = inputs[0];
    float* target = history.data() + historyIndex;
    for (size_t k = 0; k < numFrames; ++k)
        target[k] = static_cast<float> (input[k]);
}

double** ImpulseResponse::processFrames (double** inputs, size_t numChannels, size_t numFrames) noexcept
{
    sizeOutputs (numChannels, numFrames);
    if (numChannels == 0)
        return outputPointerArray();
    const size_t historyLength = history.size();
    appendInputToHistory (inputs, numFrames);
    // A grown history has forgotten the past input; so does the convolver.
    if (history.size() != historyLength)
        convolver->reset();

    double* convolved = outputs[0].data();
    convolver->process (history.data() + historyIndex, numFrames, convolved);
    for (size_t channel = 1; channel < numChannels; ++channel)
        std::copy (convolved, convolved + numFrames, outputs[channel].begin());

    advanceHistory (numFrames);
    return outputPointerArray();
}

} // namespace dsp
