/*
 * Runs the stored function on the message thread through JUCE's AsyncUpdater, which merges
 * repeated posts and cancellations.
 */
#include "processor/PostedTask.h"

PostedTask::PostedTask (std::function<void()> taskToRun)
    : task (std::move (taskToRun))
{
}

PostedTask::~PostedTask()
{
    cancelPendingUpdate();
}

void PostedTask::post()
{
    triggerAsyncUpdate();
}

void PostedTask::cancel()
{
    cancelPendingUpdate();
}

void PostedTask::handleAsyncUpdate()
{
    task();
}
