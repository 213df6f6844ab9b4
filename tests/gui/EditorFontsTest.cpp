#include "ControlTestSupport.h"

#include "gui/EditorFonts.h"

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

INSTANTIATE_TEST_SUITE_P (DesignTypefaces, EditorFontsTest,
                          ::testing::Values (FallbackCase { "Arial", "Liberation Sans" },
                                             FallbackCase { "Impact", "Bebas Neue" }),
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
} // namespace
