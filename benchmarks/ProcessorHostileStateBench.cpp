#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"

#include <memory>

namespace
{

// Each refusal writes a line to JUCE's log; the line is made, not printed.
struct SilentLogger : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// One processor for the benchmarks of this file: building one takes seconds.
EqAudioProcessor& sharedProcessor()
{
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    static SilentLogger logger;
    static const auto processor = [] {
        juce::Logger::setCurrentLogger (&logger);
        return std::make_unique<EqAudioProcessor>();
    }();
    return *processor;
}

// The processor's own state text with depth levels of elements inside its root.
juce::String nestedStateText (EqAudioProcessor& processor, int depth)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto text = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->toString();
    const auto rootEnd = text.lastIndexOf ("</");
    return text.substring (0, rootEnd) + juce::String::repeatedString ("<a>", depth)
           + juce::String::repeatedString ("</a>", depth) + text.substring (rootEnd);
}

// A host restoring a state nested depth levels deep, which is refused: the
// call, which is what the host waits for. 30,000 levels overflowed the stack
// of JUCE's recursive reader.
void BM_ProcessorRefusesNestedHostState (benchmark::State& state)
{
    auto& processor = sharedProcessor();
    // Packed as copyXmlToBinary packs a state: magic, length, text, zero.
    const auto text = nestedStateText (processor, (int) state.range (0));
    juce::MemoryOutputStream packed;
    packed.writeInt (0x21324356);
    packed.writeInt ((int) text.getNumBytesAsUTF8());
    packed << text;
    packed.writeByte (0);
    const auto chunk = packed.getMemoryBlock();

    for (auto _ : state)
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    state.counters["bytes"] = (double) chunk.getSize();
}

BENCHMARK (BM_ProcessorRefusesNestedHostState)->Arg (1000)->Arg (30000)->Arg (100000)->Unit (benchmark::kMicrosecond);

// The preset strip applying a preset file nested depth levels deep, which is
// refused: reading the file and refusing it.
void BM_ProcessorRefusesNestedPresetFile (benchmark::State& state)
{
    auto& processor = sharedProcessor();
    const auto name = "Nested " + juce::String (state.range (0));
    const auto file = Service::presetDirectory.getChildFile (name + "." + Service::presetFileExtension);
    file.replaceWithText (nestedStateText (processor, (int) state.range (0)));

    for (auto _ : state)
        processor.presetManager->applyPresetFile (name);
    state.counters["bytes"] = (double) file.getSize();
    file.deleteFile();
}

BENCHMARK (BM_ProcessorRefusesNestedPresetFile)->Arg (1000)->Arg (30000)->Arg (100000)->Unit (benchmark::kMicrosecond);

} // namespace
