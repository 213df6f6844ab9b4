#include "processor/CheckedXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

bool startsWith (std::string_view text, size_t index, std::string_view prefix)
{
    return text.substr (index, prefix.size()) == prefix;
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) {
                  return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) x)
                         == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) y);
              });
}

// The length of the reference at text[index], an '&', when it is one that
// JUCE's reader takes exactly as written: a named one of XML's own (JUCE
// ignores their letter case) or a character reference, which is all JUCE's
// writer writes. 0 for any other: JUCE skips from an unknown one to the next
// ';' wherever that is, which would put its reading out of step with ours.
size_t referenceLength (std::string_view text, size_t index)
{
    const auto rest = text.substr (index + 1);

    for (std::string_view name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (equalsIgnoringAsciiCase (rest.substr (0, name.size()), name))
            return 1 + name.size();

    if (! startsWith (rest, 0, "#"))
        return 0;

    const bool hex = startsWith (rest, 1, "x") || startsWith (rest, 1, "X");
    const size_t firstDigit = hex ? 2 : 1;
    const size_t maxDigits = hex ? 8 : 12; // JUCE's own limits
    size_t digits = 0;
    while (firstDigit + digits < rest.size() && digits <= maxDigits)
    {
        const auto c = rest[firstDigit + digits];
        if (c == ';')
            return digits > 0 ? 1 + firstDigit + digits + 1 : 0;
        if (! (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) >= 0 : (c >= '0' && c <= '9')))
            return 0;
        ++digits;
    }
    return 0;
}

// The elements as JUCE's reader would see them, without building them: depth
// and closing, at the cost of one pass that stops at the first problem.
juce::String findStructureProblem (std::string_view text, size_t start)
{
    static const juce::String notClosed = "its root element or one inside it is not closed";

    int depth = 0;
    auto index = start;

    // A start tag from text[index] == '<' to its '>' or "/>".
    const auto readStartTag = [&]() -> juce::String {
        for (++index; index < text.size();)
        {
            const auto c = text[index];

            if (c == '"' || c == '\'')
            {
                for (++index; index < text.size() && text[index] != c;)
                {
                    if (text[index] != '&')
                    {
                        ++index;
                        continue;
                    }
                    const auto length = referenceLength (text, index);
                    if (length == 0)
                        return "it holds a reference that is not one of XML's own";
                    index += length;
                }
                if (index >= text.size())
                    return notClosed;
                ++index;
            }
            else if (c == '/' && startsWith (text, index, "/>"))
            {
                index += 2;
                return {};
            }
            else if (c == '>')
            {
                ++index;
                if (++depth > maxXmlElementDepth)
                    return "it nests elements deeper than " + juce::String (maxXmlElementDepth) + " levels";
                return {};
            }
            else if (c == '<')
            {
                return "it holds a '<' inside a tag";
            }
            else
            {
                ++index;
            }
        }
        return notClosed;
    };

    while (index < text.size())
    {
        const auto c = text[index];

        if (c != '<' && c != '&')
        {
            if (depth == 0 && ! isXmlSpace (c))
                return "it holds text outside its root element";
            ++index;
            continue;
        }

        if (c == '&')
        {
            const auto length = depth > 0 ? referenceLength (text, index) : 0;
            if (length == 0)
                return depth > 0 ? "it holds a reference that is not one of XML's own" : "it holds text outside its root element";
            index += length;
            continue;
        }

        if (startsWith (text, index, "<!--"))
        {
            const auto end = text.find ("-->", index + 4);
            if (end == std::string_view::npos)
                return notClosed;
            index = end + 3;
        }
        else if (depth > 0 && startsWith (text, index, "<![CDATA["))
        {
            const auto end = text.find ("]]>", index + 9);
            if (end == std::string_view::npos)
                return notClosed;
            index = end + 3;
        }
        else if (startsWith (text, index, "<!"))
        {
            return "it holds a document type or other declaration";
        }
        else if (startsWith (text, index, "<?"))
        {
            return "it holds a processing instruction";
        }
        else if (startsWith (text, index, "</"))
        {
            if (depth == 0)
                return "it closes an element it never opened";
            // JUCE takes everything up to the next '>' as the end tag.
            const auto end = text.find ('>', index + 2);
            if (end == std::string_view::npos)
                return notClosed;
            index = end + 1;
            if (--depth == 0)
                return {};
        }
        else
        {
            const bool isRoot = depth == 0;
            const auto problem = readStartTag();
            if (problem.isNotEmpty())
                return problem;
            if (isRoot && depth == 0)
                return {}; // an empty root element
        }
    }

    return depth > 0 ? notClosed : "it holds no root element";
}
} // namespace

juce::String findXmlTextProblem (const char* bytes, size_t sizeInBytes)
{
    if (sizeInBytes > maxXmlTextBytes)
        return "it is larger than " + juce::String (maxXmlTextBytes >> 20) + " MB";

    const auto length = textLength (bytes, sizeInBytes);

    // First, as it stops at the first level too deep: a deep document is
    // refused after reading little of it. It reads bytes, not characters:
    // the bytes of a character beyond ASCII are never ASCII's.
    const auto afterDeclaration = skipLeadingDeclaration (bytes, length);
    const auto afterByteOrderMark = length >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0 ? (size_t) 3 : (size_t) 0;
    const auto structureProblem = findStructureProblem (std::string_view (bytes, length), juce::jmax (afterDeclaration, afterByteOrderMark));
    if (structureProblem.isNotEmpty())
        return structureProblem;

    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (bytes), length))
        return "the text is not valid UTF-8";

    // JUCE's writer never puts a raw "<?" anywhere else: it escapes "<" in
    // attribute values and text.
    for (auto index = afterDeclaration; index + 1 < length; ++index)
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
    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;
    if (stream.failedToOpen())
    {
        juce::Logger::writeToLog ("Vexmire: cannot read " + file.getFullPathName());
        return {};
    }

    // One byte more than is accepted is enough to refuse a larger file.
    stream.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) (maxXmlTextBytes + 1));
    if (stream.getStatus().failed())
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
