#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace juce
{
// JUCE's own step of its message loop; the loop itself (runDispatchLoopUntil)
// needs modal loops, which the plug-in is built without.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vexmire::test
{

namespace
{

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter (int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds (timeoutMs);
}

int millisecondsUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return left > 0 ? (int) left : 0;
}

struct Marker : juce::MessageManager::MessageBase
{
    explicit Marker (std::shared_ptr<std::atomic<bool>> arrivedFlag) : arrived (std::move (arrivedFlag)) {}
    void messageCallback() override { arrived->store (true); }

    // Shared, so that a marker delivered after its wait gave up has a flag to set.
    const std::shared_ptr<std::atomic<bool>> arrived;
};

struct Probe : juce::Timer
{
    void timerCallback() override
    {
        stopTimer();
        fired = true;
    }

    bool fired = false;
};

} // namespace

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = deadlineAfter (timeoutMs);
    while (! condition())
    {
        if (Clock::now() >= deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

bool drainMessageQueue (int timeoutMs)
{
    const auto deadline = deadlineAfter (timeoutMs);
    for (;;)
    {
        // Messages arrive in the order they were posted, so the marker comes
        // after everything already waiting; what those post in the meantime
        // comes after it, hence the rounds.
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        if (! (new Marker (arrived))->post())
            return false;
        if (! runMessageLoopUntil ([&arrived] { return arrived->load(); }, millisecondsUntil (deadline)))
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return true;
    }
}

bool runMessageLoopUntilTimersFire (int periodMs, int timeoutMs)
{
    // JUCE counts every timer's time down at the same pace and calls the due
    // ones in the order of the time they have left. A probe started now with a
    // longer period than periodMs has more left than any timer of at most that
    // period, so each of those is called once before the probe is.
    const auto deadline = deadlineAfter (timeoutMs);
    Probe probe;
    probe.startTimer (periodMs + 1);
    const bool fired = runMessageLoopUntil ([&probe] { return probe.fired; }, millisecondsUntil (deadline));
    probe.stopTimer();
    return fired && drainMessageQueue (millisecondsUntil (deadline));
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const auto deadline = deadlineAfter (timeoutMs);
    while (! condition())
    {
        if (Clock::now() >= deadline)
            return false;
        juce::Thread::sleep (pollMs);
    }
    return true;
}

void waitForNextWholeSecond()
{
    // File times come from the kernel's coarse clock, a few milliseconds
    // behind this one, hence the margin.
    constexpr juce::int64 marginMs = 20;
    const auto now = juce::Time::currentTimeMillis();
    const auto target = (now / 1000 + 1) * 1000 + marginMs;
    juce::Thread::sleep ((int) (target - now));
    while (juce::Time::currentTimeMillis() < target)
        juce::Thread::sleep (1);
}

} // namespace vexmire::test
