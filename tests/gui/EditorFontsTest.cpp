#include "ControlTestSupport.h"

#include "gui/EditorFonts.h"

#include <utility>

namespace
{
struct FallbackCase
{
    const char* requested;
    const char* standIn; // family of the embedded face
};

class EditorFontsTest : public ::testing::TestWithParam<FallbackCase>
{
protected:
    static bool isInstalled (const juce::String& name) { return juce::Font::findAllTypefaceNames().contains (name); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_P (EditorFontsTest, namedTypefaceWhenInstalledElseTheEmbeddedOne)
{
    const auto font = Gui::editorFont (GetParam().requested, 37.5f);
    EXPECT_FLOAT_EQ (font.getHeight(), 37.5f);

    const auto face = font.getTypefacePtr();
    ASSERT_NE (face, nullptr);
    if (isInstalled (GetParam().requested))
        EXPECT_EQ (face->getName(), GetParam().requested);
    else
        EXPECT_EQ (face->getName(), GetParam().standIn);
}

// The large knob's units read "dB", not "DB": the face that a design name
// gives draws lower-case letters of their own, not its capitals again.
TEST_P (EditorFontsTest, lowerCaseLettersAreNotCapitals)
{
    const auto font = Gui::editorFont (GetParam().requested, 28.0f);

    const auto outlineBounds = [&font] (char letter) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, juce::String::charToString ((juce::juce_wchar) letter), 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    };

    for (const auto& [lower, upper] : { std::pair { 'd', 'D' }, std::pair { 'b', 'B' } })
    {
        EXPECT_FALSE (outlineBounds (lower).isEmpty()) << lower;
        EXPECT_NE (outlineBounds (lower), outlineBounds (upper)) << "'" << lower << "' is drawn as '" << upper << "'";
    }
}

INSTANTIATE_TEST_SUITE_P (DesignTypefaces, EditorFontsTest,
                          ::testing::Values (FallbackCase { "Arial", "Liberation Sans" },
                                             FallbackCase { "Impact", "Noto Sans" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.requested); });

TEST (EditorFonts, otherNamesPassUnchanged)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto installed = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (installed.isEmpty());

    const auto font = Gui::editorFont (installed[0], 12.0f);
    EXPECT_EQ (font.getTypefaceName(), installed[0]);
    EXPECT_EQ (font.getTypefacePtr()->getName(), installed[0]);
}

// The readouts under the input and output knobs: the default typeface in bold.
TEST (EditorFonts, theDefaultTypefaceKeepsTheStyleAskedFor)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto bold = Gui::editorFont (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::bold);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 15.0f);

    const auto plain = Gui::editorFont (juce::Font::getDefaultSansSerifFontName(), 15.0f);
    EXPECT_FALSE (plain.isBold());
    // Bold is a face of its own, with wider strokes, not a flag that draws nothing.
    EXPECT_GT (bold.getStringWidthFloat ("0.0 dB"), plain.getStringWidthFloat ("0.0 dB"));
}
} // namespace
