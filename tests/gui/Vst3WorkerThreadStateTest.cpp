#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "X11Screen.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Vst3ComponentState.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using vexmire::test::getComponentState;
using vexmire::test::runMessageLoopUntil;
using vexmire::test::pluginStateTextOf;
using vexmire::test::setComponentState;

// A host that saves and restores the plug-in's state through the VST3
// component interface on a thread that is not the plug-in's message thread.
// With an editor open, the host's run loop runs the plug-in's messages: here,
// the test's message thread, which may wait for a worker saving the state the
// way a host's UI thread does. Without one, they run on a thread of the
// plug-in's own while the host calls from its thread.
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

        for (auto* instance : { &first, &second })
        {
            juce::String error;
            *instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
            ASSERT_NE (*instance, nullptr) << error;
        }
    }

    // An editor on the first instance. The first editor's restore recalls the
    // first slot's preset: the plug-in's messages run on this thread then.
    void openEditor()
    {
        editor.reset (first->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ([this] {
            return pluginStateTextOf (getComponentState (*first)).contains ("presetName=\"Planet Crusher\"");
        }));
    }

    // The host changes a parameter of both instances, the step-th of those
    // that shape the sound, whose changes the editor follows, writing the
    // state as it goes.
    void changeParameters (int step)
    {
        static const char* const changed[] = { "Amp Gain", "IR Selection", "Thickness", "Presence", "Is Amp 1", "Input Gain", "Output Gain" };
        const juce::String name = changed[(size_t) step % std::size (changed)];
        const auto value = (float) ((step * 7) % 11) / 10.0f;
        for (auto* instance : { first.get(), second.get() })
            for (auto* parameter : instance->getParameters())
                if (parameter->getName (100) == name)
                    parameter->setValueNotifyingHost (value);
    }

    void TearDown() override
    {
        editor.reset();
        EXPECT_TRUE (vexmire::test::drainMessageQueue());
        first.reset();
        second.reset();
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
    std::unique_ptr<juce::AudioPluginInstance> first, second;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Vst3WorkerThreadStateTest, saveAndRestoreOnAWorkerFinishWhileTheMessageThreadWaits)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    first->getParameters()[1]->setValueNotifyingHost (0.675f); // output gain 7 dB
    juce::MemoryBlock saved, savedAgain;

    EXPECT_LT (millisecondsWhileTheMessageThreadWaits ([&] { saved = getComponentState (*first); }), 1000.0)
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
    ASSERT_NO_FATAL_FAILURE (openEditor());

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
            auto& from = round % 2 == 0 ? *first : *second;
            auto& to = round % 2 == 0 ? *second : *first;
            juce::MemoryBlock state;
            timed ([&] { state = getComponentState (from); });
            timed ([&] { setComponentState (to, state.getData(), state.getSize()); });
        }
        finished = true;
    });

    const bool done = runMessageLoopUntil ([&] {
        changeParameters (step++);
        return finished.load();
    },
                                           120000);
    worker.join();

    EXPECT_TRUE (done);
    EXPECT_TRUE (allInTime);
    for (auto* instance : { first.get(), second.get() })
        EXPECT_TRUE (pluginStateTextOf (getComponentState (*instance)).contains ("<PARAM id=\"reverb state\""));
}

TEST_F (Vst3WorkerThreadStateTest, withoutAnEditorTheHostsCallsAndThePlugInsOwnMessageThreadShareTheState)
{
    // The plug-in's own message thread follows each change, writing the state,
    // while this thread saves and restores.
    for (int round = 0; round < 200; ++round)
    {
        changeParameters (round);
        const auto state = getComponentState (round % 2 == 0 ? *first : *second);
        setComponentState (round % 2 == 0 ? *second : *first, state.getData(), state.getSize());
    }

    for (auto* instance : { first.get(), second.get() })
        EXPECT_TRUE (pluginStateTextOf (getComponentState (*instance)).contains ("<PARAM id=\"reverb state\""));
}

} // namespace
