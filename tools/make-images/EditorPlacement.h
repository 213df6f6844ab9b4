#pragma once

#include "gui/ImagePlacement.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace artwork
{

// Where the editor puts each image in its 980 × 980 window at scale 1.0: the
// editor's own table (gui/ImagePlacement.h) turned into pixel rectangles by
// the same rules and roundings as the editor's layout. The art is drawn
// against these rectangles so that controls, bodies and painted marks meet.
class EditorPlacement
{
public:
    static constexpr int designSize = Gui::placement::designSize;

    using Button = Gui::placement::Button;

    // Gain, gate, eq, ir, reverb, then p1 to p5.
    static const std::array<Button, 10>& buttons() { return Gui::placement::buttons; }
    static bool isBottomButton (int index) { return index < Gui::placement::bottomButtonCount; }

    static juce::Rectangle<int> buttonBounds (int index);
    // The face of every button of a row is centred here (window coordinates):
    // rows of evenly spaced, equally high plates, although the images differ.
    static juce::Point<float> plateCentre (int index);

    static constexpr int bigDialWidth = Gui::placement::bigDialWidth, bigDialHeight = Gui::placement::bigDialHeight;
    static constexpr int smallDialSize = Gui::placement::smallDialSize;
    static constexpr int bigBodyWidth = Gui::placement::bigBodyWidth, bigBodyHeight = Gui::placement::bigBodyHeight;
    static constexpr int smallBodyWidth = Gui::placement::smallBodyWidth, smallBodyHeight = Gui::placement::smallBodyHeight;
    static constexpr int resizeWidth = Gui::placement::resizeWidth, resizeHeight = Gui::placement::resizeHeight;
    static constexpr int gearWidth = Gui::placement::gearWidth, gearHeight = Gui::placement::gearHeight;

    // Painted by the editor.
    static juce::Rectangle<int> bigKnobBody();
    static juce::Rectangle<int> inputKnobBody();
    static juce::Rectangle<int> outputKnobBody();

    // Knob components: the dial fills them and turns about their centre.
    static juce::Rectangle<int> mainKnob();
    static juce::Rectangle<int> inputKnob();
    static juce::Rectangle<int> outputKnob();

    static juce::Rectangle<int> resizeButton();
    static juce::Rectangle<int> settingsButton();
    static juce::Rectangle<int> inputMeter();
    static juce::Rectangle<int> outputMeter();
    static juce::Rectangle<int> inputClipLamp();
    static juce::Rectangle<int> outputClipLamp();

    static juce::Rectangle<int> knobNameLabel();
    static juce::Rectangle<int> knobValueLabel();
    static juce::Rectangle<int> inputGainLabel();
    static juce::Rectangle<int> outputGainLabel();

    // Outer radius of the amber arc that a knob of these bounds paints (its
    // ring area is inset by 0.093 of the width).
    static float glowRadius (juce::Rectangle<int> knob);

private:
    // A child placed by fractions of the window, rounded as JUCE does.
    static juce::Rectangle<int> relative (float x, float y, float w, float h);
    static juce::Rectangle<int> relative (Gui::placement::Fractions fractions);
};

} // namespace artwork
