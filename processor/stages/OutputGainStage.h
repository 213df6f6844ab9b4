#pragma once

#include "processor/stages/AudioSlice.h"

#include <juce_audio_basics/juce_audio_basics.h>

// "output gain", less the fixed offset of the chain's level, ramped on every
// channel. Audio thread, after prepare().
class OutputGainStage
{
public:
    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGainSmoother { 1.0f };
    // Until the first slice after prepare(): a new chain has nothing to ramp from.
    bool startsAtTarget = true;
};
