// Reads arbitrary text as an amp model file through the processor's own
// reader (JUCE's JSON parser and the bank's top-level reading) into a bank
// entry, then plays blocks through the model it built, if any. Every input
// must end in a model or an empty entry with a log line: no crash, no hang.

#include "FuzzProcessor.h"
#include "tests/support/ProcessorInternals.h"

#include <cstddef>
#include <cstdint>
#include <memory>

void fuzzOneInput (FuzzProcessor& fuzz, EqAudioProcessor& processor, const uint8_t* data, size_t size)
{
    auto& entry = ProcessorInternals::ampModels (processor)[1];
    const auto original = entry;

    processor.loadAmpModelText (reinterpret_cast<const char*> (data), size, 1);

    if (entry != nullptr && entry != original)
    {
        ProcessorInternals::pendingAmpModel (processor).handOver (entry);
        fuzz.playOneBlock();
    }

    // The bank's own model back for the next input; the block takes it over.
    entry = original;
    ProcessorInternals::pendingAmpModel (processor).handOver (ProcessorInternals::ampModels (processor)[0]);
    fuzz.playOneBlock();
}
