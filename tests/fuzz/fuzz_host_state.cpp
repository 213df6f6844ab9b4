// Hands arbitrary bytes to the processor as a host state, plays one block and
// saves the state again, as a host does when it opens and saves a project:
// no input may hang, crash or leave the instance unable to play.

#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcessor::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzz = FuzzProcessor::get();
    auto& processor = fuzz.processor();

    processor.setStateInformation (data, (int) size);
    fuzz.playOneBlock();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
