#include "processor/stages/CabinetStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
}

CabinetStage::CabinetStage()
    : irInputChannel (new double[(size_t) SignalChainConstants::maxBlockSize]()),
      recentInput (dsp::ImpulseResponse::maxTapCount, 0.0f),
      orderedInput (dsp::ImpulseResponse::maxTapCount, 0.0f),
      fadingOutput ((size_t) SignalChainConstants::impulseResponseBlockSize, 0.0f)
{
    irInputChannelPointers[0] = irInputChannel.get();
}

// Every impulse response is built for 48000 Hz, the rate the chain runs at.
void CabinetStage::prepare (double sampleRate, int)
{
    fadeLength = std::max (1, (int) (sampleRate * SignalChainConstants::cabinetCrossfadeSeconds));
}

void CabinetStage::switchTo (std::shared_ptr<dsp::ImpulseResponse> next)
{
    fadingOut = std::move (sounding);
    sounding = std::move (next);
    if (sounding != nullptr)
    {
        const auto length = recentInput.size();
        std::copy (recentInput.begin() + (std::ptrdiff_t) recentInputEnd, recentInput.end(), orderedInput.begin());
        std::copy (recentInput.begin(), recentInput.begin() + (std::ptrdiff_t) recentInputEnd,
                   orderedInput.begin() + (std::ptrdiff_t) (length - recentInputEnd));
        // The response fading out has heard the same input up to now.
        sounding->resumeWithPast (orderedInput.data(), length, fadingOut.get());
    }
    fading = true;
    fadePosition = 0;
}

template <typename Sample>
void CabinetStage::rememberInput (const Sample* input, int numFrames)
{
    const auto length = recentInput.size();
    const auto frames = std::min ((size_t) numFrames, length);
    input += (size_t) numFrames - frames;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        recentInput[recentInputEnd] = (float) input[frame];
        recentInputEnd = recentInputEnd + 1 < length ? recentInputEnd + 1 : 0;
    }
}

void CabinetStage::play (std::shared_ptr<dsp::ImpulseResponse> response, bool on)
{
    enabled = on;
    // A custom impulse response replaced here stays referenced by the message
    // thread's retired list, so this never frees it.
    if (response != nullptr)
        activeImpulseResponse = std::move (response);
}

void CabinetStage::process (AudioSlice& slice)
{
    // A change that arrives during a cross-fade waits for its end.
    auto wanted = enabled ? activeImpulseResponse : nullptr;
    if (! fading && wanted != sounding)
        switchTo (std::move (wanted));

    auto* const* channels = slice.channels;
    const auto numFrames = slice.numFrames;
    if (sounding == nullptr && ! fading)
    {
        rememberInput (channels[0], numFrames);
        return;
    }

    std::copy (channels[0], channels[0] + numFrames, irInputChannel.get());
    // In calls of at most impulseResponseBlockSize frames, the size every
    // response is prepared for.
    for (int start = 0; start < numFrames; start += SignalChainConstants::impulseResponseBlockSize)
    {
        const auto frames = std::min (SignalChainConstants::impulseResponseBlockSize, numFrames - start);
        double* input[1] = { irInputChannel.get() + start };
        const double* incoming = sounding != nullptr ? sounding->processFrames (input, 1, (size_t) frames)[0] : input[0];
        if (! fading)
        {
            for (int channel = 0; channel < slice.numChannels; ++channel)
                for (int frame = 0; frame < frames; ++frame)
                    channels[channel][start + frame] = (float) incoming[frame];
            continue;
        }

        const double* outgoing = fadingOut != nullptr ? fadingOut->processFrames (input, 1, (size_t) frames)[0] : input[0];
        for (int frame = 0; frame < frames; ++frame)
        {
            // Raised cosine: no corner where the fade starts or ends.
            const auto newShare = fadePosition < fadeLength
                                      ? 0.5 - 0.5 * std::cos (pi * (double) fadePosition / (double) fadeLength)
                                      : 1.0;
            if (fadePosition < fadeLength)
                ++fadePosition;
            fadingOutput[(size_t) frame] = (float) ((1.0 - newShare) * outgoing[frame] + newShare * incoming[frame]);
        }
        for (int channel = 0; channel < slice.numChannels; ++channel)
            std::copy_n (fadingOutput.data(), frames, channels[channel] + start);

        if (fadePosition >= fadeLength)
        {
            fading = false;
            // The bank or the retired list still holds it.
            fadingOut.reset();
        }
    }
    rememberInput (irInputChannel.get(), numFrames);
}
