#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace artwork
{

// Where the editor puts each image in its 980 × 980 window at scale 1.0, by
// the same rules and roundings as the editor's own layout. The art is drawn
// against these rectangles so that controls, bodies and painted marks meet.
class EditorPlacement
{
public:
    static constexpr int designSize = 980;

    // One image button: its resource names, label, pixel size and the design
    // position of its top-left corner.
    struct Button
    {
        const char* litName;
        const char* unlitName;
        const char* label;
        int width, height;
        float x, y;
    };

    // Gain, gate, eq, ir, reverb, then p1 to p5.
    static const std::array<Button, 10>& buttons();
    static bool isBottomButton (int index) { return index < 5; }

    static juce::Rectangle<int> buttonBounds (int index);
    // The face of every button of a row is centred here (window coordinates):
    // rows of evenly spaced, equally high plates, although the images differ.
    static juce::Point<float> plateCentre (int index);

    static constexpr int bigDialWidth = 499, bigDialHeight = 500;
    static constexpr int smallDialSize = 55;
    static constexpr int bigBodyWidth = 406, bigBodyHeight = 409;
    static constexpr int smallBodyWidth = 57, smallBodyHeight = 58;
    static constexpr int resizeWidth = 56, resizeHeight = 55;
    static constexpr int gearWidth = 53, gearHeight = 52;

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
};

} // namespace artwork
