#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#if defined(__linux__)
 #include <unistd.h>
#endif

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

// Resident memory of this process in bytes.
double residentBytes()
{
    long totalPages = 0, residentPages = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &totalPages, &residentPages) != 2)
            residentPages = 0;
        std::fclose (statm);
    }
    return (double) residentPages * (double) sysconf (_SC_PAGESIZE);
}
#else
double residentBytes()
{
    return 0.0;
}
#endif

// A whole processor built and destroyed: 38 amp models, 18 impulse responses
// and 18 factory presets written. Every host scan and every plug-in instance
// pays this.
void BM_ProcessorConstruction (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // What one live processor adds to the process, measured once, before any
    // run (the library calls this function several times) has left freed
    // memory behind for the next processor to reuse.
    static const double residentMegabytesAdded = []
    {
        const double before = residentBytes();
        auto first = std::make_unique<EqAudioProcessor>();
        return (residentBytes() - before) / (1024.0 * 1024.0);
    }();
    state.counters["resident_MB_added"] = residentMegabytesAdded;

    for (auto _ : state)
    {
        auto processor = std::make_unique<EqAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        processor.reset();
    }
}

BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond)->MinTime (2.0);

} // namespace
