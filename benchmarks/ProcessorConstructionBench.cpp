#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "tests/support/HeapCounter.h"

#include "ChildTask.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

#if defined(__linux__)
// Every processor writes the factory presets under HOME and its temporary
// files under TMPDIR. Both point at a throwaway folder, set before any static
// initialiser computes the preset folder, so a benchmark run never touches
// the user's Documents.
struct ThrowawayHome
{
    ThrowawayHome()
    {
        char pattern[] = "/tmp/vexmire-bench-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            return;

        folder = pattern;
        setenv ("HOME", pattern, 1);
        setenv ("TMPDIR", pattern, 1);
    }

    ~ThrowawayHome()
    {
        std::error_code ignored;
        if (! folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path folder;
};

__attribute__ ((init_priority (101))) ThrowawayHome throwawayHome;
#endif

// Heap memory that the blocks handed out since the counter's start hold now,
// on every thread, in megabytes.
double megabytesHeld (const vexmire::test::HeapCounter& heap)
{
    return (double) heap.bytesHeld() / (1024.0 * 1024.0);
}

// A whole processor built and destroyed: 38 amp models, 18 impulse responses
// and 18 factory presets written. Every host scan and every plug-in instance
// pays this.
void BM_ProcessorConstruction (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // What one live processor holds on the heap.
    {
        const vexmire::test::HeapCounter heap (vexmire::test::HeapCounter::Scope::wholeProcess);
        auto first = std::make_unique<EqAudioProcessor>();
        state.counters["heap_MB_added"] = megabytesHeld (heap);
    }

    for (auto _ : state)
    {
        auto processor = std::make_unique<EqAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        processor.reset();
    }
}

BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The child's part: the first processor of a process that has built nothing
// yet, so every page its memory needs is touched for the first time, as in a
// host's plug-in scan.
int firstConstruction()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const vexmire::test::HeapCounter heap (vexmire::test::HeapCounter::Scope::wholeProcess);
    const auto start = std::chrono::steady_clock::now();
    auto processor = std::make_unique<EqAudioProcessor>();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::printf ("first-construction %.6f %.3f\n", taken.count(),
                 megabytesHeld (heap));
    return 0;
}

const bool firstConstructionRegistered = vexmire_bench::registerChildTask ("first-construction", firstConstruction);

// Wall time of that first construction, each iteration in a new process.
void BM_ProcessorFirstConstruction (benchmark::State& state)
{
    double heapMegabytes = 0.0;
    for (auto _ : state)
    {
        const auto output = vexmire_bench::runInChild ("first-construction");
        const auto marker = output.rfind ("first-construction");
        double seconds = 0.0;
        if (marker == std::string::npos
            || std::sscanf (output.c_str() + marker, "first-construction %lf %lf", &seconds, &heapMegabytes) != 2)
        {
            state.SkipWithError ("the child process failed");
            break;
        }
        state.SetIterationTime (seconds);
    }
    state.counters["heap_MB_added"] = heapMegabytes;
}

BENCHMARK (BM_ProcessorFirstConstruction)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

} // namespace
