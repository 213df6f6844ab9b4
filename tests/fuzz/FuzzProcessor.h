#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"

#include <cmath>

namespace juce
{
// JUCE's own step of its message loop (the plug-in is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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
    void playOneBlock()
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int frame = 0; frame < block.getNumSamples(); ++frame)
                block.setSample (channel, frame, 0.25f * (float) std::sin (0.05 * frame));

        juce::MidiBuffer midi;
        owned->processBlock (block, midi);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int frame = 0; frame < block.getNumSamples(); ++frame)
                if (! std::isfinite (block.getSample (channel, frame)))
                    __builtin_trap();

        for (int message = 0; message < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++message)
        {
        }
    }

private:
    // Refusals write a line each; they must not drown the fuzzer's report.
    struct SilentLogger : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    FuzzProcessor()
    {
        juce::Logger::setCurrentLogger (&logger);
        owned = std::make_unique<EqAudioProcessor>();
        owned->setRateAndBufferSizeDetails (48000.0, 512);
        owned->prepareToPlay (48000.0, 512);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SilentLogger logger;
    std::unique_ptr<EqAudioProcessor> owned;
    juce::AudioBuffer<float> block { 2, 512 };
};
