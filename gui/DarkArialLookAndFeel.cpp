/*
 * Sets the shared dark background on controls in the constructor and sizes each Arial font from
 * the control's height by the style's factor. The popup menu is not given a box, so it reuses the
 * height that the last combo-box font request stored.
 */
#include "gui/DarkArialLookAndFeel.h"

#include "gui/EditorFonts.h"

namespace Gui
{
namespace
{
const juce::Colour background (0xff282828);
} // namespace

DarkArialLookAndFeel::DarkArialLookAndFeel (Style styleToUse) : style (styleToUse)
{
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::TextButton::buttonColourId, background);
    if (style.darkListBoxes)
        setColour (juce::ListBox::backgroundColourId, background);
}

juce::Font DarkArialLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return editorFont ("Arial", (float) buttonHeight * style.heightFactor);
}

juce::Font DarkArialLookAndFeel::getPopupMenuFont()
{
    return editorFont ("Arial", rememberedBoxHeight * style.heightFactor);
}

juce::Font DarkArialLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Stored for getPopupMenuFont, so a 24-pixel box under a factor of 0.5 gets 12-pixel text, and
    // so does the popup menu after it; until a box asks, the menu's height is 0.
    rememberedBoxHeight = (float) box.getHeight();
    return editorFont ("Arial", rememberedBoxHeight * style.heightFactor);
}

juce::Font DarkArialLookAndFeel::getLabelFont (juce::Label& label)
{
    if (style.labelHeight)
        return editorFont ("Arial", *style.labelHeight);
    return LookAndFeel_V4::getLabelFont (label);
}
} // namespace Gui
