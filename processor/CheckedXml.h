#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading of XML that comes from outside the processor: host state chunks and
// preset files. JUCE 7.0.5's XmlDocument loops forever on a processing
// instruction followed by text inside an element, reads past the end of its
// text on invalid UTF-8, recurses once per level of nesting (30,000 levels
// overflow the stack) and returns whatever it read of a text cut short, so the
// bytes are checked before JUCE's parser sees them. The formats themselves are
// JUCE's, unchanged: a state chunk as copyXmlToBinary packs it, a preset as
// XmlElement::writeTo writes it.
//
// A refused or unparsable input gives nullptr and one line in JUCE's log that
// names `source`. Any thread; nothing is shared.

// The longest text accepted: a state is about 1.4 KB, a preset about 1.6 KB.
constexpr size_t maxXmlTextBytes = 1 << 20;

// The deepest nesting of elements accepted, the root counting as one: our
// states and presets nest two levels.
constexpr int maxXmlElementDepth = 16;

// Why the bytes may not go to JUCE's parser, or an empty text when they may.
// They must be at most maxXmlTextBytes, valid UTF-8 (an optional byte-order
// mark first), and hold no processing instruction other than a leading XML
// declaration. After the declaration, only white space and comments may come
// before the root element, which must close, with every element inside it, and
// nest at most maxXmlElementDepth deep. References must be XML's five named
// ones or character references; a document type declaration, whose entities
// JUCE would parse as more elements, is refused. Whatever follows the root
// element's end is not read, as JUCE does not read it. The text ends at the
// first zero byte, as JUCE's reading of it does.
juce::String findXmlTextProblem (const char* bytes, size_t sizeInBytes);

// Parses the bytes as a whole XML document once they pass the check.
std::unique_ptr<juce::XmlElement> parseCheckedXml (const char* bytes, size_t sizeInBytes, const juce::String& source);

// The document in a file; a file that cannot be read gives nullptr. Reads at
// most one byte more than maxXmlTextBytes, so a larger file costs no more.
std::unique_ptr<juce::XmlElement> parseCheckedXmlFile (const juce::File& file);

// The document in a host state chunk made by juce::AudioProcessor::copyXmlToBinary:
// a magic number, the text's length and the text.
std::unique_ptr<juce::XmlElement> parseCheckedHostState (const void* data, int sizeInBytes);
