#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Gui
{
// The framework's V4 look with a 0xff282828 background on combo boxes, popup
// menus and text buttons, and Arial text at a fraction of the control's
// height. CustomLookAndFeel1 and Gui::CustomLookAndFeel are this look with
// their own Style. Message thread only.
class DarkArialLookAndFeel : public juce::LookAndFeel_V4
{
public:
    struct Style
    {
        float heightFactor; // font height per pixel of control height
        bool darkListBoxes; // list boxes too, or the framework's background
        std::optional<float> labelHeight; // pixels; without one, labels keep their own fonts
    };

    explicit DarkArialLookAndFeel (Style style);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    // Sized by the combo box whose font was asked for last.
    juce::Font getPopupMenuFont() override;
    // Remembers the box's height for the popup menu.
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;

    float rememberedBoxHeight = 0.0f; // pixels

private:
    const Style style;
};
} // namespace Gui
