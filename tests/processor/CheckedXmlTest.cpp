#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/CheckedXml.h"

#include <string>

namespace
{

TEST (CheckedXml, acceptsWhatJuceWritesAndRefusesWhatCouldTripItsParser)
{
    using namespace std::string_literals;
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        { "plain element", "<DEZizeviDov a=\"1\"/>", true },
        { "declaration first", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov/>", true },
        { "byte-order mark and space before the declaration", "\xef\xbb\xbf \n<?xml version=\"1.0\"?><a/>", true },
        { "two-, three- and four-byte characters", "<a name=\"Cr\xc3\xa8me \xe2\x82\xac \xf0\x9d\x84\x9e\"/>", true },
        { "escaped instruction in an attribute", "<a v=\"&lt;?x?&gt;\"/>", true },
        { "text after a zero byte is not read", "<a/>\0\xff<?x?>"s, true },
        { "instruction followed by text", "<DEZizeviDov><?x?>b</DEZizeviDov>", false },
        { "instruction after the declaration", "<?xml version=\"1.0\"?><?x?><a/>", false },
        { "instruction that only starts like a declaration", "<?xml-stylesheet href=\"a\"?><a/>", false },
        { "second declaration", "<?xml version=\"1.0\"?><a/><?xml version=\"1.0\"?>", false },
        { "lead byte at the end", "<a/>  \xff", false },
        { "sequence cut short", "<a name=\"\xe2\x82\"/>", false },
        { "stray continuation byte", "<a name=\"\x80\"/>", false },
        { "overlong form", "<a name=\"\xc0\xbc\"/>", false },
        { "surrogate", "<a name=\"\xed\xa0\x80\"/>", false },
        { "beyond U+10FFFF", "<a name=\"\xf4\x90\x80\x80\"/>", false },
    };

    for (const auto& testCase : cases)
        EXPECT_EQ (findXmlTextProblem (testCase.bytes.data(), testCase.bytes.size()).isEmpty(), testCase.accepted)
            << testCase.what;
}

TEST (CheckedXml, hostStateChunkIsReadAsJucePacksIt)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("DEZizeviDov"), chunk);
    const auto xml = parseCheckedHostState (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DEZizeviDov");

    // A length beyond the chunk reads only what is there.
    auto* bytes = static_cast<unsigned char*> (chunk.getData());
    bytes[4] = 0xff, bytes[5] = 0xff;
    EXPECT_NE (parseCheckedHostState (chunk.getData(), (int) chunk.getSize()), nullptr);

    bytes[0] ^= 1; // not the magic number
    EXPECT_EQ (parseCheckedHostState (chunk.getData(), (int) chunk.getSize()), nullptr);
    EXPECT_EQ (parseCheckedHostState (nullptr, 100), nullptr);
}

} // namespace
