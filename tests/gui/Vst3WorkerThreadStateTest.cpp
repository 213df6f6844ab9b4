#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "X11Screen.h"
#include "tests/support/Vst3ComponentState.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using vexmire::test::getComponentState;
using vexmire::test::pluginStateTextOf;
using vexmire::test::setComponentState;

// A host that saves and restores the plug-in's state from a worker thread of
// its own, through the VST3 component interface, while an editor is open. The
// host's run loop then runs the plug-in's messages: here, the test's message
// thread, which may wait for that worker the way a host's UI thread does.
class Vst3WorkerThreadStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "needs an X display (run under xvfb-run)";
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, VEXMIRE_VST3_BUNDLE);
        ASSERT_EQ (descriptions.size(), 1) << VEXMIRE_VST3_BUNDLE;

        for (auto* instance : { &withEditor, &second })
        {
            juce::String error;
            *instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
            ASSERT_NE (*instance, nullptr) << error;
        }

        editor.reset (withEditor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);

        // The first editor's restore recalls the first slot's preset: the
        // plug-in's messages run on this thread now.
        ASSERT_TRUE (runMessageLoopUntil ([this] {
            return pluginStateTextOf (getComponentState (*withEditor)).contains ("presetName=\"Planet Crusher\"");
        }));
    }

    void TearDown() override
    {
        editor.reset();
        runMessageLoopUntil ([] { return false; }, 50);
        withEditor.reset();
        second.reset();
    }

    static bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Runs call on a worker while this thread, the one that runs the plug-in's
    // messages, waits up to a second for it; gives the milliseconds it took.
    // A call still blocked then is let go by running the messages, so that
    // the test can end.
    static double millisecondsWhileTheMessageThreadWaits (const std::function<void()>& call)
    {
        juce::WaitableEvent done;
        std::atomic<double> elapsed { 0.0 };
        std::thread worker ([&] {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            call();
            elapsed = juce::Time::getMillisecondCounterHiRes() - start;
            done.signal();
        });
        if (! done.wait (1000))
            runMessageLoopUntil ([&] { return done.wait (0); }, 60000);
        worker.join();
        return elapsed;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    X11Screen screen;
    std::unique_ptr<juce::AudioPluginInstance> withEditor, second;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Vst3WorkerThreadStateTest, saveAndRestoreOnAWorkerFinishWhileTheMessageThreadWaits)
{
    withEditor->getParameters()[1]->setValueNotifyingHost (0.675f); // output gain 7 dB
    juce::MemoryBlock saved, savedAgain;

    EXPECT_LT (millisecondsWhileTheMessageThreadWaits ([&] { saved = getComponentState (*withEditor); }), 1000.0)
        << "saving the instance with the editor";
    EXPECT_LT (millisecondsWhileTheMessageThreadWaits ([&] { setComponentState (*second, saved.getData(), saved.getSize()); }), 1000.0)
        << "restoring a second instance";
    EXPECT_LT (millisecondsWhileTheMessageThreadWaits ([&] { savedAgain = getComponentState (*second); }), 1000.0)
        << "saving the second instance";

    // The second instance took the state over.
    EXPECT_TRUE (pluginStateTextOf (saved).contains ("<PARAM id=\"output gain\" value=\"7.0\"/>"));
    EXPECT_EQ (pluginStateTextOf (savedAgain), pluginStateTextOf (saved));
}

TEST_F (Vst3WorkerThreadStateTest, saveAndRestoreOnAWorkerWhileTheMessageThreadChangesParameters)
{
    // The parameters whose changes the editor and the plug-in's follower carry
    // to the audio path, writing the state as they go, and two plain ones.
    const char* const changed[] = { "Amp Gain", "IR Selection", "Thickness", "Presence", "Is Amp 1", "Input Gain", "Output Gain" };
    const auto parameterNamed = [] (juce::AudioPluginInstance& instance, const juce::String& name) {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return (juce::AudioProcessorParameter*) nullptr;
    };

    // At least this many of each, at the same time.
    constexpr int roundTrips = 40, changes = 200;
    std::atomic<int> step { 0 };
    std::atomic<bool> finished { false };
    std::atomic<bool> allInTime { true };
    std::thread worker ([&] {
        const auto timed = [&] (const std::function<void()>& call) {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            call();
            if (juce::Time::getMillisecondCounterHiRes() - start > 1000.0)
                allInTime = false;
        };
        for (int round = 0; round < roundTrips || step.load() < changes; ++round)
        {
            auto& from = round % 2 == 0 ? *withEditor : *second;
            auto& to = round % 2 == 0 ? *second : *withEditor;
            juce::MemoryBlock state;
            timed ([&] { state = getComponentState (from); });
            timed ([&] { setComponentState (to, state.getData(), state.getSize()); });
        }
        finished = true;
    });

    const bool done = runMessageLoopUntil ([&] {
        const auto current = step.load();
        const auto* name = changed[(size_t) current % std::size (changed)];
        const auto value = (float) ((current * 7) % 11) / 10.0f;
        for (auto* instance : { withEditor.get(), second.get() })
            if (auto* parameter = parameterNamed (*instance, name))
                parameter->setValueNotifyingHost (value);
        ++step;
        return finished.load();
    },
                                           120000);
    worker.join();

    EXPECT_TRUE (done);
    EXPECT_TRUE (allInTime);

    // Both instances still save a whole state.
    for (auto* instance : { withEditor.get(), second.get() })
        EXPECT_TRUE (pluginStateTextOf (getComponentState (*instance)).contains ("<PARAM id=\"reverb state\""));
}

} // namespace
