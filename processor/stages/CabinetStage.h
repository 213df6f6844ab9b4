#pragma once

#include "dsp/ImpulseResponse.h"
#include "processor/PendingSlot.h"
#include "processor/stages/AudioSlice.h"

#include <array>
#include <atomic>
#include <memory>

// The cabinet: takes over an impulse response handed to the pending slot and,
// while irEnabled is set, convolves channel 0 with the active response into
// every channel. Audio thread; the message thread only fills the slot and
// sets the switch.
class CabinetStage
{
public:
    // Both outlive the stage.
    CabinetStage (PendingSlot<dsp::ImpulseResponse>& pendingImpulseResponse, std::atomic<bool>& irEnabled);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

    // [audio-only] once the processor runs; the processor names them for the tests.
    std::shared_ptr<dsp::ImpulseResponse> activeImpulseResponse;
    std::unique_ptr<double[]> irInputChannel; // maxBlockSize doubles
    std::array<double*, 1> irInputChannelPointers { nullptr };

private:
    PendingSlot<dsp::ImpulseResponse>& pendingImpulseResponse;
    std::atomic<bool>& irEnabled;
};
