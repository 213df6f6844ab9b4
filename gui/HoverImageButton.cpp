#include "gui/HoverImageButton.h"

HoverImageButton::HoverImageButton (const juce::String& buttonName, juce::Image normal, juce::Image hover)
    : juce::Button (buttonName),
      normalImage (std::move (normal)),
      hoverImage (std::move (hover))
{
    // Return must not repeat the last click (a resize, the settings dialog).
    setWantsKeyboardFocus (false);
}

HoverImageButton::~HoverImageButton() = default;

// The events are not passed on: the framework's own hover state would repaint
// the button a second time for nothing.
void HoverImageButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void HoverImageButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void HoverImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& image = hovered ? hoverImage : normalImage;
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
