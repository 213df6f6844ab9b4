#include "gui/CustomLookAndFeel.h"

#include "gui/EditorFonts.h"

namespace Gui
{
namespace
{
constexpr float heightFactor = 0.5f;
const juce::Colour background (0xff282828);
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::TextButton::buttonColourId, background);
}

juce::Font CustomLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return editorFont ("Arial", (float) buttonHeight * heightFactor);
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    return editorFont ("Arial", rememberedBoxHeight * heightFactor);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    rememberedBoxHeight = (float) box.getHeight();
    return editorFont ("Arial", rememberedBoxHeight * heightFactor);
}
} // namespace Gui
