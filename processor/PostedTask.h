#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// A task that any thread may have the message thread run, without waiting
// for it: work that only the message thread may do, asked for by a host's
// call on a thread of its own. Posts made before the task has run give one
// run. A post not yet run when the task is cancelled or destroyed never runs.
class PostedTask : private juce::AsyncUpdater
{
public:
    explicit PostedTask (std::function<void()> taskToRun);
    ~PostedTask() override;

    // Any thread.
    void post();
    // Any thread.
    void cancel();

private:
    void handleAsyncUpdate() override;

    const std::function<void()> task;

    JUCE_DECLARE_NON_COPYABLE (PostedTask)
};
