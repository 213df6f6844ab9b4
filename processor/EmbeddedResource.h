#pragma once

#include <juce_core/juce_core.h>

// One resource compiled into the program: its bytes and their count.
struct EmbeddedResource
{
    const char* data = nullptr; // null when there is no such resource
    int size = 0; // bytes

    bool isAvailable() const noexcept { return data != nullptr && size > 0; }
};

// The embedded resource made from the asset file of that name (for example
// "AMP1-GAIN1.0.json" or "ir08.bin"), or an empty one. Any thread.
EmbeddedResource findEmbeddedResource (const juce::String& originalFileName);
