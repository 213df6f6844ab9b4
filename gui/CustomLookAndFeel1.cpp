#include "gui/CustomLookAndFeel1.h"

#include "gui/EditorFonts.h"

namespace
{
constexpr float heightFactor = 0.6f;
constexpr float labelHeight = 16.0f;
const juce::Colour background (0xff282828);
} // namespace

CustomLookAndFeel1::CustomLookAndFeel1()
{
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::TextButton::buttonColourId, background);
    setColour (juce::ListBox::backgroundColourId, background);
}

juce::Font CustomLookAndFeel1::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Gui::editorFont ("Arial", (float) buttonHeight * heightFactor);
}

juce::Font CustomLookAndFeel1::getPopupMenuFont()
{
    return Gui::editorFont ("Arial", rememberedBoxHeight * heightFactor);
}

juce::Font CustomLookAndFeel1::getComboBoxFont (juce::ComboBox& box)
{
    rememberedBoxHeight = (float) box.getHeight();
    return Gui::editorFont ("Arial", rememberedBoxHeight * heightFactor);
}

juce::Font CustomLookAndFeel1::getLabelFont (juce::Label&)
{
    return Gui::editorFont ("Arial", labelHeight);
}
