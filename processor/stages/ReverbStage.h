#pragma once

#include "processor/ReverbOwner.h"
#include "processor/stages/AudioSlice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

// The reverb send and return: while "reverb" is above 0, the reverb scales
// the dry signal in place and writes its wet signal into the rings, which
// come back 35 ms later. The wet level follows "reverb" over a short ramp;
// set to 0, the tail fades out, plays out of the rings and the reverb is then
// emptied and stops, so that nothing of it comes back later. In mono the
// reverb runs on channel 0 alone. A reverb that could not be built leaves the
// signal dry. Audio thread, after prepare().
class ReverbStage
{
public:
    // Builds the reverb, from allocate's memory (see dsp::reverbCreate()), and
    // the rings; a reverb whose memory was refused is written to the JUCE log.
    // Message thread.
    explicit ReverbStage (dsp::ReverbAllocator allocate = nullptr);

    // The pre-delay for sampleRate: the read position 35 ms behind the write position.
    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

    // How long the output rings after the input stops with "reverb" at reverb,
    // in seconds: at least until it lies 60 dB below the level the input was
    // played at; 0 with the reverb off. Any thread.
    static double tailSeconds (float reverb);

    // The length of each ring.
    static constexpr int reverbRingSize = dsp::reverbRingLength;

    // [audio-only] once the processor runs; the processor names them for the tests.
    ReverbOwner reverbState; // null when its memory was refused
    std::array<std::unique_ptr<float[]>, 2> reverbRings; // left, right
    int reverbReadIndex = 0;
    int reverbWriteIndex = 0;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetSmoother { 0.0f };
    // Until the first slice after prepare(): a new chain has nothing to ramp from.
    bool startsAtTarget = true;
    std::unique_ptr<float[]> wetLevels; // maxBlockSize, the ramp's values for one slice
    bool running = false; // false: empty and idle
    int framesSinceSilent = 0; // at wet level 0, while running
    int drainFrames = 0;
};
