#pragma once

#include "dsp/ImpulseResponse.h"
#include "processor/stages/AudioSlice.h"

#include <array>
#include <memory>

// The cabinet: while switched on, convolves channel 0 with the active impulse
// response into every channel. Audio thread, after prepare(): the processor
// tells it in each slice what to play.
class CabinetStage
{
public:
    CabinetStage();

    void prepare (double sampleRate, int maxBlockSize);

    // Plays response from this slice on, or keeps the active one when
    // response is null; on switches the stage. Never frees a response: the
    // processor's banks and its retired list hold every one.
    void play (std::shared_ptr<dsp::ImpulseResponse> response, bool on);

    void process (AudioSlice& slice);

    bool isOn() const noexcept { return enabled; }

    // [audio-only] once the processor runs; the processor names them for the tests.
    std::shared_ptr<dsp::ImpulseResponse> activeImpulseResponse;
    std::unique_ptr<double[]> irInputChannel; // maxBlockSize doubles
    std::array<double*, 1> irInputChannelPointers { nullptr };

private:
    // The one point where the stage changes its response.
    void switchTo (std::shared_ptr<dsp::ImpulseResponse> response);

    bool enabled = false;
};
