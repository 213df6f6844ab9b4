/*
 * Runs every test below once for each look-and-feel class listed in lookCases. Each run gets a
 * fresh look from that case's factory in SetUp. The tests check the font heights the look gives
 * combo boxes, popups and text buttons, and that those fonts use the Arial typeface. They also
 * check label fonts and background colours. Last, they compare labels and list boxes pixel for
 * pixel against a plain LookAndFeel_V4 given the same label font and list background. Components
 * are attached with setLookAndFeel and detached again with nullptr before the test ends.
 */
#include "ControlTestSupport.h"
#include "ImageComparison.h"

#include "gui/CustomLookAndFeel.h"
#include "gui/CustomLookAndFeel1.h"
#include "gui/EditorFonts.h"

#include <memory>

namespace
{
const juce::Colour darkGrey (0xff282828);

// The two classes differ in their height factor, the list background and
// whether they set label fonts; everything else is shared.
struct LookCase
{
    const char* name;
    std::function<std::unique_ptr<juce::LookAndFeel_V4>()> make;
    // Both fonts scale with the box height: a 30-pixel box gives 18 (0.6 of it) for the first
    // class and 15 (0.5) for the second.
    float comboBoxFont30; // font of a 30-pixel combo box and of a popup after it
    // Same ratios as the combo box: 24 is 0.6 × 40 and 20 is 0.5 × 40.
    float textButtonFont40; // font of a 40-pixel text button
    bool setsListBackground;
    bool setsLabelFont; // Arial 16 for every label
};

std::ostream& operator<< (std::ostream& out, const LookCase& c)
{
    return out << c.name;
}

// Names here become the test-name suffixes through the generator passed to
// INSTANTIATE_TEST_SUITE_P.
const LookCase lookCases[] = {
    { "CustomLookAndFeel1", [] { return std::make_unique<CustomLookAndFeel1>(); }, 18.0f, 24.0f, true, true },
    { "Gui_CustomLookAndFeel", [] { return std::make_unique<Gui::CustomLookAndFeel>(); }, 15.0f, 20.0f, false, false },
};

class LookAndFeelTest : public ::testing::TestWithParam<LookCase>
{
protected:
    void SetUp() override { look = GetParam().make(); }

    // A combo box laid out by the framework with the look under test, which
    // asks the look for its font.
    std::unique_ptr<juce::ComboBox> layOutComboBox (int height)
    {
        auto box = std::make_unique<juce::ComboBox>();
        box->setLookAndFeel (look.get());
        box->setBounds (0, 0, 160, height);
        return box;
    }

    // Declared before look, so JUCE is initialised before the look is built and shut down only
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::LookAndFeel_V4> look;
};

TEST_P (LookAndFeelTest, comboBoxAndItsPopupTakeTheBoxHeight)
{
    auto box = layOutComboBox (30);
    EXPECT_FLOAT_EQ (look->getComboBoxFont (*box).getHeight(), GetParam().comboBoxFont30);
    // The popup has no box of its own, so its height can only come from a box the look has already
    // laid out.
    EXPECT_FLOAT_EQ (look->getPopupMenuFont().getHeight(), GetParam().comboBoxFont30);
    box->setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, popupTakesTheHeightOfTheBoxLaidOutLast)
{
    auto tall = layOutComboBox (50);
    auto small = layOutComboBox (30);
    EXPECT_FLOAT_EQ (look->getPopupMenuFont().getHeight(), GetParam().comboBoxFont30);

    // Resizing the taller box after the small one makes it the last laid out. The popup then
    // follows it: 2 × 18 = 36 for a 60-pixel box, not the 30-pixel box's 18.
    tall->setSize (160, 60);
    EXPECT_FLOAT_EQ (look->getPopupMenuFont().getHeight(), 2.0f * GetParam().comboBoxFont30);
    tall->setLookAndFeel (nullptr);
    small->setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, textButtonFontIsAFractionOfTheButtonHeight)
{
    juce::TextButton button ("Save");
    button.setLookAndFeel (look.get());
    EXPECT_FLOAT_EQ (look->getTextButtonFont (button, 40).getHeight(), GetParam().textButtonFont40);
    button.setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, fontsAreArialOrItsStandIn)
{
    auto box = layOutComboBox (30);
    juce::TextButton button;
    // Taking the name from Gui::editorFont keeps the check true whatever typeface that helper
    // resolves Arial to on this platform.
    const auto arial = Gui::editorFont ("Arial", 10.0f).getTypefaceName();

    EXPECT_EQ (look->getComboBoxFont (*box).getTypefaceName(), arial);
    EXPECT_EQ (look->getPopupMenuFont().getTypefaceName(), arial);
    EXPECT_EQ (look->getTextButtonFont (button, 40).getTypefaceName(), arial);
    EXPECT_FALSE (look->getComboBoxFont (*box).isBold());
    box->setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, labelsAreArialSixteenOnlyWithTheFirstClass)
{
    juce::Label label;
    // Bold 40 differs from Arial 16 in both height and style, so either outcome below is
    // detectable.
    const juce::Font ownFont (40.0f, juce::Font::bold);
    label.setFont (ownFont);

    const auto font = look->getLabelFont (label);
    if (GetParam().setsLabelFont)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
        EXPECT_EQ (font.getTypefaceName(), Gui::editorFont ("Arial", 16.0f).getTypefaceName());
    }
    else
    {
        EXPECT_EQ (font, ownFont);
    }
}

TEST_P (LookAndFeelTest, backgroundsAreDarkGrey)
{
    EXPECT_EQ (look->findColour (juce::ComboBox::backgroundColourId), darkGrey);
    EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), darkGrey);
    EXPECT_EQ (look->findColour (juce::TextButton::buttonColourId), darkGrey);

    // A default-constructed LookAndFeel_V4 supplies the framework's own list colour, which the
    // second class must leave untouched.
    const auto frameworkList = juce::LookAndFeel_V4().findColour (juce::ListBox::backgroundColourId);
    EXPECT_EQ (look->findColour (juce::ListBox::backgroundColourId),
               GetParam().setsListBackground ? darkGrey : frameworkList);
}

struct NumberedRows : juce::ListBoxModel
{
    int getNumRows() override { return 4; }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll (juce::Colours::steelblue);
        g.setColour (juce::Colours::white);
        g.drawText ("Row " + juce::String (row), 0, 0, width, height, juce::Justification::centredLeft);
    }
};

// Pixel for pixel against the framework's own look given by hand the label
// font and list background that the look under test stands for: whatever else
// the look leaves to the framework must draw unchanged.
TEST_P (LookAndFeelTest, labelsAndListBoxesDrawAsTheFrameworkWithOnlyTheLooksFontAndBackground)
{
    // Given by hand only what the look under test is expected to change; everything else stays at
    // framework defaults.
    juce::LookAndFeel_V4 framework;
    if (GetParam().setsListBackground)
        framework.setColour (juce::ListBox::backgroundColourId, darkGrey);

    const auto renderWith = [] (juce::Component& component, juce::LookAndFeel& lookToUse, juce::Rectangle<int> bounds) {
        component.setLookAndFeel (&lookToUse);
        component.setBounds (bounds);
        const auto image = ControlTest::render (component);
        component.setLookAndFeel (nullptr);
        return image;
    };
    const auto expectSamePixels = [] (const juce::Image& drawn, const juce::Image& expected) {
        ASSERT_EQ (drawn.getBounds(), expected.getBounds());
        // A mean difference of exactly zero requires every pixel of the two images to be
        // identical.
        EXPECT_EQ (ImageComparison::meanDifference (drawn, drawn.getBounds(), expected), 0.0);
    };

    juce::Label label ("label", "Ggyy 42 Label");
    // Set before the first render, so the look under test either keeps this bold 30 font or
    // replaces it with Arial 16.
    label.setFont (juce::Font (30.0f, juce::Font::bold));
    const auto drawnLabel = renderWith (label, *look, { 0, 0, 240, 40 });
    if (GetParam().setsLabelFont)
        label.setFont (Gui::editorFont ("Arial", 16.0f));
    expectSamePixels (drawnLabel, renderWith (label, framework, { 0, 0, 240, 40 }));

    NumberedRows rows;
    juce::ListBox list ("list", &rows);
    // A selected row makes the selection drawing part of the comparison, not just plain rows.
    list.selectRow (1);
    expectSamePixels (renderWith (list, *look, { 0, 0, 200, 130 }), renderWith (list, framework, { 0, 0, 200, 130 }));
}

INSTANTIATE_TEST_SUITE_P (BothClasses, LookAndFeelTest, ::testing::ValuesIn (lookCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
