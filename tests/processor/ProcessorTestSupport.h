#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ProcessorParameters.h"

#include <memory>

// A processor as a host has it right after creation, with JUCE's message
// thread machinery set up. ctest points HOME and TMPDIR at folders of the
// build tree, so the preset folder and the temporary files stay there.
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<EqAudioProcessor>(); }
    void TearDown() override { processor.reset(); }

    // Runs the message loop until timers of pollIntervalMs (the editor's) have
    // run once more and what they and anything else posted has been delivered.
    static constexpr int pollIntervalMs = 10;
    static void runPollsAndPendingMessages()
    {
        ASSERT_TRUE (vexmire::test::runMessageLoopUntilTimersFire (pollIntervalMs))
            << "the message loop did not settle";
    }

    // Runs the message loop until the processor's custom scan has delivered
    // its bank and its completion has run; false when that took too long.
    static bool waitForCustomIrScan (EqAudioProcessor& scanning)
    {
        return vexmire::test::runMessageLoopUntil ([&scanning] { return ! scanning.isCustomIrScanPending(); });
    }

    bool waitForCustomIrScan() { return waitForCustomIrScan (*processor); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor->parameterState.getParameter (id);
        if (found == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *found;
    }

    void setParameter (const juce::String& id, float value) { vexmire::test::setParameter (processor->parameterState, id, value); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
};

// Collects the lines written to JUCE's log while it lives.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};
