#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the impulse-response controls and the audio settings dialog:
// the framework's V4 look with a 0xff282828 background on combo boxes, popup
// menus, text buttons and list boxes, and Arial text at 0.6 of the control's
// height (labels at 16). Message thread only.
class CustomLookAndFeel1 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel1();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    // Sized by the combo box whose font was asked for last.
    juce::Font getPopupMenuFont() override;
    // Remembers the box's height for the popup menu.
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;

    float rememberedBoxHeight = 0.0f; // pixels
};
