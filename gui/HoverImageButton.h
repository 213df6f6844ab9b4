#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn as one of two images: the hover image while the mouse is over
// it, else the normal image, stretched over the whole button. The framework's
// highlighted and down flags play no part; an empty image draws nothing.
// Message thread only.
class HoverImageButton : public juce::Button
{
public:
    HoverImageButton (const juce::String& buttonName, juce::Image normal, juce::Image hover);
    ~HoverImageButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image normalImage;
    juce::Image hoverImage;
    bool hovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverImageButton)
};
