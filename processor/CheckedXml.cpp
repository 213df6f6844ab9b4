#include "processor/CheckedXml.h"

#include <cstring>

namespace
{
// The first bytes of a chunk that copyXmlToBinary packed.
constexpr juce::uint32 hostStateMagic = 0x21324356;

size_t textLength (const char* bytes, size_t sizeInBytes)
{
    // An empty file's data may be a null pointer, which memchr may not see.
    if (bytes == nullptr || sizeInBytes == 0)
        return 0;

    const auto* end = static_cast<const char*> (std::memchr (bytes, 0, sizeInBytes));
    return end != nullptr ? (size_t) (end - bytes) : sizeInBytes;
}

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short by the end of the text.
bool isValidUtf8 (const unsigned char* text, size_t length)
{
    size_t index = 0;
    while (index < length)
    {
        const auto lead = text[index];
        if (lead < 0x80)
        {
            ++index;
            continue;
        }

        size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead == 0xe0)
            extra = 2, low = 0xa0;
        else if (lead == 0xed)
            extra = 2, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            extra = 2;
        else if (lead == 0xf0)
            extra = 3, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            extra = 3;
        else if (lead == 0xf4)
            extra = 3, high = 0x8f;
        else
            return false;

        if (length - index <= extra)
            return false;
        if (text[index + 1] < low || text[index + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((text[index + k] & 0xc0) != 0x80)
                return false;

        index += extra + 1;
    }
    return true;
}

bool isXmlSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the text after a leading XML declaration starts, or 0 without one.
size_t skipLeadingDeclaration (const char* text, size_t length)
{
    size_t start = 0;
    if (length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        start = 3;
    while (start < length && isXmlSpace (text[start]))
        ++start;

    if (length - start < 6 || std::memcmp (text + start, "<?xml", 5) != 0
        || ! (isXmlSpace (text[start + 5]) || text[start + 5] == '?'))
        return 0;

    for (auto index = start + 5; index + 1 < length; ++index)
        if (text[index] == '?' && text[index + 1] == '>')
            return index + 2;

    return 0;
}
} // namespace

juce::String findXmlTextProblem (const char* bytes, size_t sizeInBytes)
{
    const auto length = textLength (bytes, sizeInBytes);

    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (bytes), length))
        return "the text is not valid UTF-8";

    // JUCE's writer never puts a raw "<?" anywhere else: it escapes "<" in
    // attribute values and text.
    for (auto index = skipLeadingDeclaration (bytes, length); index + 1 < length; ++index)
        if (bytes[index] == '<' && bytes[index + 1] == '?')
            return "it holds a processing instruction";

    return {};
}

std::unique_ptr<juce::XmlElement> parseCheckedXml (const char* bytes, size_t sizeInBytes, const juce::String& source)
{
    const auto problem = findXmlTextProblem (bytes, sizeInBytes);
    if (problem.isNotEmpty())
    {
        juce::Logger::writeToLog ("Vexmire: refused " + source + ": " + problem);
        return {};
    }

    const auto length = textLength (bytes, sizeInBytes);
    juce::XmlDocument document (juce::String::fromUTF8 (bytes, (int) length));
    auto element = document.getDocumentElement();
    if (element == nullptr)
        juce::Logger::writeToLog ("Vexmire: refused " + source + ": it is not XML ("
                                  + document.getLastParseError() + ")");
    return element;
}

std::unique_ptr<juce::XmlElement> parseCheckedXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        juce::Logger::writeToLog ("Vexmire: cannot read " + file.getFullPathName());
        return {};
    }

    return parseCheckedXml (static_cast<const char*> (bytes.getData()), bytes.getSize(), file.getFullPathName());
}

std::unique_ptr<juce::XmlElement> parseCheckedHostState (const void* data, int sizeInBytes)
{
    // The layout that AudioProcessor::getXmlFromBinary reads; anything else is
    // not a state of ours, and is ignored without a word, as JUCE does.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != hostStateMagic)
        return {};

    const auto textSize = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textSize <= 0)
        return {};

    return parseCheckedXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, textSize), "a host state");
}
