#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
// The look of the preset strip: the framework's V4 look with a 0xff282828
// background on combo boxes, popup menus and text buttons, and Arial text at
// 0.5 of the control's height. Labels keep their own fonts. Message thread only.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    // Sized by the combo box whose font was asked for last.
    juce::Font getPopupMenuFont() override;
    // Remembers the box's height for the popup menu.
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    float rememberedBoxHeight = 0.0f; // pixels
};
} // namespace Gui
