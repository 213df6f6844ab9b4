#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// An embedded resource written out to a temporary file and parsed back.
struct TempResourceFile
{
    // Full path of the temporary file, whether or not it could be written;
    // empty when there was no temporary folder that only this user can write.
    juce::String path;

    // Root element of the parsed file; null when nothing could be written or
    // parsed. Owned until handed on.
    std::unique_ptr<juce::XmlElement> element;
};
