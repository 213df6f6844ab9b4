// Hands arbitrary bytes to the processor as a host state, plays one block and
// saves the state again, as a host does when it opens and saves a project:
// no input may hang, crash or leave the instance unable to play.

#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>

void fuzzOneInput (FuzzProcessor& fuzz, EqAudioProcessor& processor, const uint8_t* data, size_t size)
{
    processor.setStateInformation (data, (int) size);
    fuzz.playOneBlock();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
}
