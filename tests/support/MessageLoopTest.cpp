/*
 * Checks each wait of MessageLoop.h against a real JUCE message loop on the test's own thread:
 * draining messages posted in turn and async updates, repeated rounds of timers with different
 * periods, condition waits that end early or time out, and the wait for the next whole second that
 * orders file creation times. The fixture's initialiser gives every test a message manager, so
 * callAsync, timers and AsyncUpdater deliver through the loop the helpers run.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace vexmire::test;

class MessageLoopTest : public ::testing::Test
{
protected:
    // Created before each test and destroyed after it, so no message or timer outlives the test
    // that posted it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

struct CountingTimer : juce::Timer
{
    void timerCallback() override { ++calls; }
    int calls = 0;
};

TEST_F (MessageLoopTest, drainDeliversWhatThePostedMessagesPostInTurn)
{
    // Each message posts the next, as a list's change handler posts a click.
    std::vector<int> delivered;
    // Each delivery posts the next one, so the queue at the time of the drain holds only depth 0;
    // the drain must keep going until depth 4 has run, five deliveries in all.
    std::function<void (int)> postFrom = [&] (int depth) {
        juce::MessageManager::callAsync ([&, depth] {
            delivered.push_back (depth);
            if (depth < 4)
                postFrom (depth + 1);
        });
    };
    postFrom (0);

    struct Update : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { handled = true; }
        bool handled = false;
    } update;
    // An AsyncUpdater's callback arrives through the same queue, so the drain must deliver it as
    // well.
    update.triggerAsyncUpdate();

    ASSERT_TRUE (drainMessageQueue());
    EXPECT_EQ (delivered, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE (update.handled);
}

TEST_F (MessageLoopTest, timersOfAtMostThePeriodHaveFiredAgainOnReturn)
{
    // Timers already running, some of them due, some just restarted: each
    // round must see every one of them fire once more.
    CountingTimer timers[3];
    // Every period is at most the 20 ms passed below, so each of the three timers must have
    // counted at least one more call after every round.
    const int periods[] = { 1, 7, 20 };
    for (size_t index = 0; index < std::size (timers); ++index)
        timers[index].startTimer (periods[index]);

    for (int round = 0; round < 30; ++round)
    {
        int before[std::size (timers)];
        for (size_t index = 0; index < std::size (timers); ++index)
            before[index] = timers[index].calls;

        ASSERT_TRUE (runMessageLoopUntilTimersFire (20));
        for (size_t index = 0; index < std::size (timers); ++index)
            EXPECT_GT (timers[index].calls, before[index]) << "round " << round << ", period " << periods[index];
    }
}

TEST_F (MessageLoopTest, waitsEndWhenTheConditionHoldsOrTheTimeIsUp)
{
    // A zero timeout still succeeds because the condition is checked before the loop's first step.
    EXPECT_TRUE (runMessageLoopUntil ([] { return true; }, 0));
    EXPECT_FALSE (runMessageLoopUntil ([] { return false; }, 20));

    // A flag set on another thread, as a worker or another process sets what
    // a test waits for.
    std::atomic<bool> set { false };
    std::thread setter ([&set] {
        juce::Thread::sleep (20);
        set = true;
    });
    EXPECT_TRUE (waitUntil ([&set] { return set.load(); }));
    setter.join();
    EXPECT_FALSE (waitUntil ([] { return false; }, 20));
}

TEST_F (MessageLoopTest, fileWrittenAfterTheNextWholeSecondIsCreatedInALaterSecond)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("message_loop_tests");
    ASSERT_TRUE (folder.createDirectory());
    const auto before = folder.getChildFile ("before");
    const auto after = folder.getChildFile ("after");
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (before.replaceWithText ("x"));
        waitForNextWholeSecond();
        ASSERT_TRUE (after.replaceWithText ("x"));
        // Creation times are compared in whole seconds: 41999 ms and 42001 ms give 41 and 42,
        // which counts as later.
        EXPECT_GT (after.getCreationTime().toMilliseconds() / 1000, before.getCreationTime().toMilliseconds() / 1000) << "round " << round;
        ASSERT_TRUE (before.deleteFile() && after.deleteFile());
    }
    folder.deleteRecursively();
}

} // namespace
