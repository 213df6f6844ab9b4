#pragma once

#include "dsp/ImpulseResponse.h"
#include "processor/stages/AudioSlice.h"

#include <array>
#include <memory>
#include <vector>

// The cabinet: while switched on, convolves channel 0 with the active impulse
// response into every channel. A change of response, or of the cabinet on or off,
// cross-fades the old sound into the new one over 30 ms; the response
// switched to starts from the input it would have heard, never from what it
// heard when it last ran. Outside a cross-fade one response runs at most.
// Audio thread, after prepare(): the processor tells it in each slice what to
// play.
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
    std::shared_ptr<dsp::ImpulseResponse> activeImpulseResponse; // the one selected
    std::unique_ptr<double[]> irInputChannel; // maxBlockSize doubles
    std::array<double*, 1> irInputChannelPointers { nullptr };

private:
    // The one place where the sound changes to next (null: no cabinet): next
    // takes over the recent input and the cross-fade starts.
    void switchTo (std::shared_ptr<dsp::ImpulseResponse> next);
    // Input as the responses read it: rounded to float.
    template <typename Sample>
    void rememberInput (const Sample* input, int numFrames);

    bool enabled = false;

    std::shared_ptr<dsp::ImpulseResponse> sounding; // null: the dry signal
    std::shared_ptr<dsp::ImpulseResponse> fadingOut; // null: the dry signal
    bool fading = false;
    int fadePosition = 0;
    int fadeLength = 1;

    // The last maxTapCount input samples, a ring, and the same in order for a
    // response that takes them over.
    std::vector<float> recentInput;
    size_t recentInputEnd = 0; // where the next sample goes
    std::vector<float> orderedInput;
    std::vector<float> fadingOutput; // impulseResponseBlockSize samples
};
