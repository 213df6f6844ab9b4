#include "processor/stages/CabinetStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>

CabinetStage::CabinetStage()
    : irInputChannel (new double[(size_t) SignalChainConstants::maxBlockSize]())
{
    irInputChannelPointers[0] = irInputChannel.get();
}

// Every impulse response is built for 48000 Hz, the rate the chain runs at.
void CabinetStage::prepare (double, int) {}

void CabinetStage::play (std::shared_ptr<dsp::ImpulseResponse> response, bool on)
{
    enabled = on;
    if (response != nullptr && response != activeImpulseResponse)
        switchTo (std::move (response));
}

void CabinetStage::switchTo (std::shared_ptr<dsp::ImpulseResponse> response)
{
    // A custom impulse response replaced here stays referenced by the message
    // thread's retired list, so this never frees it.
    activeImpulseResponse = std::move (response);
}

void CabinetStage::process (AudioSlice& slice)
{
    if (activeImpulseResponse == nullptr || ! enabled)
        return;

    auto* const* channels = slice.channels;
    const auto numFrames = slice.numFrames;
    std::copy (channels[0], channels[0] + numFrames, irInputChannel.get());
    // In calls of at most impulseResponseBlockSize frames, the size every
    // response is prepared for.
    for (int start = 0; start < numFrames; start += SignalChainConstants::impulseResponseBlockSize)
    {
        const auto frames = std::min (SignalChainConstants::impulseResponseBlockSize, numFrames - start);
        double* input[1] = { irInputChannel.get() + start };
        const auto* convolved = activeImpulseResponse->processFrames (input, 1, (size_t) frames)[0];
        for (int channel = 0; channel < slice.numChannels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                channels[channel][start + frame] = (float) convolved[frame];
    }
}
