#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading of XML that comes from outside the processor: host state chunks and
// preset files. JUCE 7.0.5's XmlDocument loops forever on a processing
// instruction followed by text inside an element, and reads past the end of
// its text on invalid UTF-8, so the bytes are checked before JUCE's parser
// sees them. The formats themselves are JUCE's, unchanged: a state chunk as
// copyXmlToBinary packs it, a preset as XmlElement::writeTo writes it.
//
// A refused or unparsable input gives nullptr and one line in JUCE's log that
// names `source`. Any thread; nothing is shared.

// Why the bytes may not go to JUCE's parser, or an empty text when they may:
// they must be valid UTF-8 (an optional byte-order mark first), and hold no
// processing instruction other than a leading XML declaration. The text ends
// at the first zero byte, as JUCE's reading of it does.
juce::String findXmlTextProblem (const char* bytes, size_t sizeInBytes);

// Parses the bytes as a whole XML document once they pass the check.
std::unique_ptr<juce::XmlElement> parseCheckedXml (const char* bytes, size_t sizeInBytes, const juce::String& source);

// The document in a file; a file that cannot be read gives nullptr.
std::unique_ptr<juce::XmlElement> parseCheckedXmlFile (const juce::File& file);

// The document in a host state chunk made by juce::AudioProcessor::copyXmlToBinary:
// a magic number, the text's length and the text.
std::unique_ptr<juce::XmlElement> parseCheckedHostState (const void* data, int sizeInBytes);
