/*
 * Tests the guard that stands between stored XML text and JUCE's parser. findXmlTextProblem
 * returns an empty result for text it accepts and a non-empty one for text it refuses.
 * parseCheckedXml and parseCheckedXmlFile parse only text that passes this check.
 * parseCheckedHostState reads a chunk in the layout that AudioProcessor::copyXmlToBinary writes.
 * The tables pair each input with the expected verdict and stream its label on failure, so a
 * single run reports every wrong verdict.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/CheckedXml.h"
#include "ProcessorTestSupport.h"
#include "processor/ParameterIds.h"

#include <string>

namespace
{

TEST (CheckedXml, acceptsWhatJuceWritesAndRefusesWhatCouldTripItsParser)
{
    using namespace std::string_literals;
    // Each case carries its label, its raw bytes and whether the check must accept them.
    const struct
    {
        const char* what;
        // Holding the bytes in std::string keeps anything after an embedded zero byte. The
        // zero-byte case uses the "s" literal for this reason, since a plain literal would end at
        // the zero.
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
        // Structure, as JUCE's parser would read it.
        { "comments, text and references as JUCE writes them",
          "<!-- c --><a v=\"&amp;&lt;&gt;&quot;&apos;&#13;&#x41;&AMP;\" w='>/'>t &amp; u > v<b/><!-- </a> --></a>", true },
        { "character data", "<a><![CDATA[<b><c>]]></a>", true },
        { "whatever follows the root element is not read", "<a/><b>", true },
        { "root tag cut after its name", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <DEZizeviDov", false },
        { "root tag cut after an attribute", "<DEZizeviDov a=\"1\"", false },
        { "cut inside an attribute value", "<DEZizeviDov a=\"1", false },
        { "root element not closed", "<a><b/>", false },
        { "inner element not closed", "<a><b></a>", false },
        { "end tag cut short", "<a></a", false },
        { "comment not closed", "<a><!-- </a>", false },
        { "character data not closed", "<a><![CDATA[</a>", false },
        { "end tag before any start tag", "</a><a/>", false },
        { "text before the root element", "x<a/>", false },
        { "no root element", "<?xml version=\"1.0\"?>  ", false },
        { "empty text", "", false },
        { "'<' inside a tag", "<a <b/>>", false },
        { "document type declaration", "<!DOCTYPE a [<!ENTITY e \"<a><a>\">]><a>&e;</a>", false },
        { "unknown entity in text", "<a>&e; <b>;</b></a>", false },
        { "unknown entity in an attribute", "<a v=\"&e\" w=\";\"/>", false },
        { "reference cut short", "<a v=\"&#1\" w=\"2;\"/>", false },
        { "reference with too many digits", "<a v=\"&#x123456789;\"/>", false },
    };

    // The full string length is passed, so if the check stops at a zero byte, it does so by its
    // own rule and not because the caller cut the length.
    for (const auto& testCase : cases)
        EXPECT_EQ (findXmlTextProblem (testCase.bytes.data(), testCase.bytes.size()).isEmpty(), testCase.accepted)
            << testCase.what;
}

// depth elements, each inside the one before.
std::string nested (int depth, bool closed = true)
{
    // The root counts as the first level. For example, depth 3 gives the root tag followed by two
    // "<a>" tags, and when closed, two "</a>" tags and then the root's end tag.
    std::string text = "<DEZizeviDov>";
    for (int level = 1; level < depth; ++level)
        text += "<a>";
    // When closed is false, the text ends after the opening tags and leaves every element
    // unclosed.
    if (closed)
    {
        for (int level = 1; level < depth; ++level)
            text += "</a>";
        text += "</DEZizeviDov>";
    }
    return text;
}

TEST (CheckedXml, nestingAndSizeAreBoundedBeforeJucesParserSeesTheText)
{
    // The wrapper "<a v=\"" plus "\"/>" takes nine bytes. So maxXmlTextBytes - 9 filler bytes make
    // the text exactly maxXmlTextBytes long, and - 8 makes it one byte over. nested
    // (maxXmlElementDepth) sits exactly at the depth bound.
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        { "nesting at the bound", nested (maxXmlElementDepth), true },
        { "one level deeper", nested (maxXmlElementDepth + 1), false },
        // Deep enough to overflow the stack of JUCE's recursive parser.
        { "30,000 levels", nested (30000), false },
        { "30,000 levels, never closed", nested (30000, false), false },
        { "text at the bound", "<a v=\"" + std::string (maxXmlTextBytes - 9, 'x') + "\"/>", true },
        { "one byte more", "<a v=\"" + std::string (maxXmlTextBytes - 8, 'x') + "\"/>", false },
    };

    for (const auto& testCase : cases)
    {
        // ASSERT ends the test at the first wrong verdict. This means a deep case that was wrongly
        // accepted never reaches the parse below.
        ASSERT_EQ (findXmlTextProblem (testCase.bytes.data(), testCase.bytes.size()).isEmpty(), testCase.accepted)
            << testCase.what;
        // Only what passes reaches the parser, which then reads all of it.
        if (testCase.accepted)
        {
            // Every accepted case must also parse to a non-null element. This shows that the
            // bounds admit nothing the parser then fails to read.
            EXPECT_NE (parseCheckedXml (testCase.bytes.data(), testCase.bytes.size(), "a test"), nullptr) << testCase.what;
        }
    }
}

TEST (CheckedXml, aFileLargerThanTheBoundIsRefusedWithALogLine)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("large", ".preset");
    // The logger records lines only from here on, so the single expected line is the refusal of
    // the file.
    const CapturingLogger log;

    // The attribute value alone is maxXmlTextBytes long, so the whole file is over the bound by at
    // least the length of its tag.
    ASSERT_TRUE (file.replaceWithText ("<DEZizeviDov presetPath=\"" + juce::String::repeatedString ("x", (int) maxXmlTextBytes) + "\"/>"));
    EXPECT_EQ (parseCheckedXmlFile (file), nullptr);
    EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    file.deleteFile();
}

TEST (CheckedXml, hostStateChunkIsReadAsJucePacksIt)
{
    juce::MemoryBlock chunk;
    // An empty element whose tag is StateKey::treeType, packed as a host would receive it. Reading
    // it back must give the same tag.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement (StateKey::treeType), chunk);
    const auto xml = parseCheckedHostState (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), StateKey::treeType);

    // A length beyond the chunk reads only what is there.
    auto* bytes = static_cast<unsigned char*> (chunk.getData());
    bytes[4] = 0xff, bytes[5] = 0xff;
    EXPECT_NE (parseCheckedHostState (chunk.getData(), (int) chunk.getSize()), nullptr);

    // Changing one bit of the first byte is enough for the whole chunk to be refused.
    bytes[0] ^= 1; // not the magic number
    EXPECT_EQ (parseCheckedHostState (chunk.getData(), (int) chunk.getSize()), nullptr);
    // A null pointer is refused even when it comes with a non-zero size.
    EXPECT_EQ (parseCheckedHostState (nullptr, 100), nullptr);
}

} // namespace
