#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/EqAudioProcessorEditor.h"
#include "processor/EqAudioProcessor.h"

#include <cstdlib>
#include <memory>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace juce
{
// JUCE's own step of its message loop (the plug-in is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// Runs the message loop as a host's does, waiting for each next message (the
// editor's timer sends one every 10 ms) instead of polling, so that the loop
// itself costs nothing measurable.
void waitForMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// CPU time (user and system) in seconds of the calling thread, or with
// wholeProcess of every thread of the process.
double cpuSeconds (bool wholeProcess)
{
#if defined(__linux__)
    rusage usage {};
    getrusage (wholeProcess ? RUSAGE_SELF : RUSAGE_THREAD, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1e-6;
#else
    juce::ignoreUnused (wholeProcess);
    return 0.0;
#endif
}

// The editor as a host opens it: built, put in a window of its own and shown,
// with its first paint done.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (EqAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);
    if (auto* peer = editor->getPeer())
        peer->performAnyPendingRepaintsNow();
    return editor;
}

bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}

// Opening the editor: construction, the window, the first paint (images
// decoded on the first open, served by the image cache afterwards).
void BM_GuiEditorOpen (benchmark::State& state)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        return;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    EqAudioProcessor processor;

    for (auto _ : state)
    {
        auto editor = openEditor (processor);
        benchmark::DoNotOptimize (editor.get());

        state.PauseTiming();
        editor.reset();
        runMessageLoop (5);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_GuiEditorOpen)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// An open, idle editor for 10 s: its 10 ms timer feeds the meters and lamps.
// Reports the CPU time over that span as a share of one core.
void BM_GuiEditorIdle10s (benchmark::State& state)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        return;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    EqAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    runMessageLoop (500); // the restore and the first preset settle

    double messageThreadShare = 0.0, processShare = 0.0;
    for (auto _ : state)
    {
        const double threadStart = cpuSeconds (false), processStart = cpuSeconds (true);
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        waitForMessages (10000);
        const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1e-3;
        messageThreadShare = (cpuSeconds (false) - threadStart) / wallSeconds;
        processShare = (cpuSeconds (true) - processStart) / wallSeconds;
    }
    // This thread is the message thread; the process adds JUCE's timer thread.
    state.counters["message_thread_percent_of_one_core"] = messageThreadShare * 100.0;
    state.counters["process_percent_of_one_core"] = processShare * 100.0;
}
BENCHMARK (BM_GuiEditorIdle10s)->Unit (benchmark::kMillisecond)->Iterations (1);

} // namespace
