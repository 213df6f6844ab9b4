#pragma once

#include <functional>

// Waiting for a condition in a test program, never for a fixed time: a loaded
// two-core machine makes fixed waits both slow and flaky. Each wait gives up
// after a timeout generous enough for such a machine and then answers false,
// so that the caller can fail with what it was waiting for.
namespace vexmire::test
{

// How long a wait lasts at most unless its caller says otherwise.
constexpr int patientTimeoutMs = 20000;

// Runs JUCE's message loop on the calling thread, which must be the message
// thread, until condition holds; false when it still does not after timeoutMs.
// The condition is checked before every step of the loop.
[[nodiscard]] bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = patientTimeoutMs);

// Runs the message loop until every message posted before the call has been
// delivered, and every message those posted in turn: until a marker posted
// behind them has arrived and nothing else is pending. Message thread.
[[nodiscard]] bool drainMessageQueue (int timeoutMs = patientTimeoutMs);

// Runs the message loop until every JUCE timer of this program whose period is
// at most periodMs has fired at least once after the call, and then drains the
// queue, so that what those callbacks posted has run too. Message thread.
[[nodiscard]] bool runMessageLoopUntilTimersFire (int periodMs, int timeoutMs = patientTimeoutMs);

// Waits without running the message loop until condition holds, looking every
// pollMs: for what another process or another thread does. False when it still
// does not after timeoutMs.
[[nodiscard]] bool waitUntil (const std::function<bool()>& condition, int timeoutMs = patientTimeoutMs, int pollMs = 10);

// Waits until the wall clock has passed the next whole second, for files
// whose creation times are whole seconds: one written after the call sorts as
// created later than one written before it.
void waitForNextWholeSecond();

} // namespace vexmire::test
