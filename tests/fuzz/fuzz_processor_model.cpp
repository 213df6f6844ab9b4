// Reads arbitrary text as an amp model file through the processor's own
// reader (JUCE's JSON parser and the bank's top-level reading) into a bank
// entry, then plays blocks through the model it built, if any. Every input
// must end in a model or an empty entry with a log line: no crash, no hang.

#include "FuzzProcessor.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <cstddef>
#include <cstdint>
#include <memory>

void fuzzOneInput (FuzzProcessor& fuzz, EqAudioProcessor& processor, const uint8_t* data, size_t size)
{
    auto& entry = ProcessorInternals::ampModels (processor)[1];
    const auto original = entry;

    processor.loadAmpModelText (reinterpret_cast<const char*> (data), size, 1);

    // "amp gain" 1.5 names entry 1, 1.0 entry 0.
    auto* ampGain = processor.parameterState.getParameter (ID::ampGain);
    if (entry != nullptr && entry != original)
    {
        ampGain->setValueNotifyingHost (ampGain->convertTo0to1 (1.5f));
        fuzz.playOneBlock();
    }

    // The bank's own model back for the next input; the block fades to entry 0.
    ampGain->setValueNotifyingHost (ampGain->convertTo0to1 (1.0f));
    fuzz.playOneBlock();
    entry = original;
}
