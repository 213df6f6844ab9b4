#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{

// The knobs: fixed bodies that the editor paints, and the dials (transparent
// squares with the pointer at 12 o'clock) that the knob components turn above
// them. A body's cap is centred where its knob component's centre falls, so
// the turning pointer, the amber arc and the body share one centre.
class KnobArt
{
public:
    static juce::Image bigBody(); // 406 × 409
    static juce::Image smallBody(); // 57 × 58
    static juce::Image bigDial(); // 499 × 500
    static juce::Image smallDial(); // 55 × 55

private:
    static juce::Image body (juce::Rectangle<int> bodyBounds, juce::Rectangle<int> knobBounds, float skirtRadius,
                             float capRadius, int ridges);
    static juce::Image dial (int width, int height, float innerRadius, float outerRadius, float thickness);
};

} // namespace artwork
