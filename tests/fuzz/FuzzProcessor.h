#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"

#include <cstddef>
#include <cstdint>

// One processor for a whole fuzzing run: a construction builds all 38 amp
// models, far too slow for every input. scripts/fuzz points HOME and TMPDIR
// into the build tree, so the preset folder stays there.
class FuzzProcessor
{
public:
    static FuzzProcessor& get()
    {
        static FuzzProcessor instance;
        return instance;
    }

    EqAudioProcessor& processor() { return *owned; }

    // One stereo block of a tone, then the messages the input queued. A block
    // that leaves a NaN or an infinity in the host's buffer is a finding.
    void playOneBlock();

private:
    // Refusals write a line each; they must not drown the fuzzer's report.
    struct SilentLogger : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    FuzzProcessor();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SilentLogger logger;
    std::unique_ptr<EqAudioProcessor> owned;
    juce::AudioBuffer<float> block { 2, 512 };
};

// What a processor target does with one input; FuzzProcessor.cpp holds the
// entry points that libFuzzer calls, the same for every such target.
void fuzzOneInput (FuzzProcessor& fuzz, EqAudioProcessor& processor, const uint8_t* data, size_t size);
