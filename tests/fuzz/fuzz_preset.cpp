// Writes arbitrary bytes as a preset file and applies it through the preset
// manager, then plays one block: no preset a user opens may hang, crash or
// leave the instance unable to play.

#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>

void fuzzOneInput (FuzzProcessor& fuzz, EqAudioProcessor& processor, const uint8_t* data, size_t size)
{
    const auto file = Service::presetDirectory.getChildFile ("Fuzzed." + Service::presetFileExtension);
    if (! file.replaceWithData (data, size) && size > 0)
        __builtin_trap(); // the fuzzer's own folder must be writable

    processor.presetManager->applyPresetFile ("Fuzzed");
    fuzz.playOneBlock();
}
