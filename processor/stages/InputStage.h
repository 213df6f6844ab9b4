#pragma once

#include "processor/stages/AudioSlice.h"
#include "processor/stages/LevelMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The first stage: "input gain" on the host's channels, their mono sum into
// block A and the input meter. Audio thread, after prepare().
class InputStage
{
public:
    explicit InputStage (std::atomic<float>& inputLevelDb);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputGainSmoother { 1.0f };
    LevelMeter inputMeter;
    // Until the first slice after prepare(): a new chain has nothing to ramp from.
    bool startsAtTarget = true;
};
