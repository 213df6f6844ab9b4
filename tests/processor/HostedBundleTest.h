#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// JUCE's own step of its message loop; the loop itself (runDispatchLoopUntil)
// needs modal loops, which the plug-in is built without.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The built VST3 bundle, hosted the way a VST3 host loads it. Every instance
// builds a whole processor, so a suite looks the bundle up once, when it starts.
class HostedBundleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (descriptions, VEXMIRE_VST3_BUNDLE);
    }

    static void TearDownTestSuite()
    {
        descriptions.clear();
        format.reset();
        juceInitialiser.reset();
    }

    void SetUp() override { ASSERT_EQ (descriptions.size(), 1) << VEXMIRE_VST3_BUNDLE; }

    // A new instance of the bundle's one plug-in; null, with the reason as a
    // test failure, when the host cannot make one.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Runs the host's message loop until the condition holds; false when it
    // did not within the timeout.
    static bool runHostLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    inline static std::unique_ptr<juce::VST3PluginFormat> format;
    inline static juce::OwnedArray<juce::PluginDescription> descriptions;
};
