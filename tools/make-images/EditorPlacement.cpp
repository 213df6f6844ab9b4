#include "EditorPlacement.h"

#include <algorithm>

namespace artwork
{

namespace
{
constexpr float design = (float) EditorPlacement::designSize;

// The editor paints its fixed images at design positions truncated at scale 1.0.
juce::Rectangle<int> painted (double x, double y, int width, int height)
{
    return { (int) x, (int) y, width, height };
}
} // namespace

const std::array<EditorPlacement::Button, 10>& EditorPlacement::buttons()
{
    static const std::array<Button, 10> all { {
        { "buttongainon", "buttongainoff", "GAIN", 108, 69, 211.5f, 746.5f },
        { "buttongateon", "buttongateoff", "GATE", 104, 63, 326.5f, 747.5f },
        { "button_eq_on", "button_eq_off", "EQ", 105, 66, 438.0f, 745.0f },
        { "button_ir_on", "button_ir_off", "IR", 106, 64, 549.5f, 747.0f },
        { "button_reverb_on", "button_reverb_off", "REVERB", 108, 67, 662.5f, 747.5f },
        { "button_P1_on", "button_P1_off", "P1", 108, 69, 212.0f, 183.5f },
        { "button_P2_on", "button_P2_off", "P2", 104, 63, 327.0f, 185.5f },
        { "button_P3_on", "button_P3_off", "P3", 105, 66, 437.5f, 183.0f },
        { "button_P4_on", "button_P4_off", "P4", 106, 64, 550.0f, 185.0f },
        { "button_P5_on", "button_P5_off", "P5", 108, 67, 663.0f, 185.5f },
    } };
    return all;
}

juce::Rectangle<int> EditorPlacement::relative (float x, float y, float w, float h)
{
    return (juce::Rectangle<float> (x, y, w, h) * juce::Point<float> (design, design)).toNearestInt();
}

juce::Rectangle<int> EditorPlacement::buttonBounds (int index)
{
    const auto& button = buttons()[(size_t) index];
    return relative (button.x / design, button.y / design, (float) button.width / design,
                     (float) button.height / design);
}

juce::Point<float> EditorPlacement::plateCentre (int index)
{
    const int first = isBottomButton (index) ? 0 : 5;
    float top = 0.0f, bottom = design;
    for (int i = first; i < first + 5; ++i)
    {
        const auto bounds = buttonBounds (i).toFloat();
        top = std::max (top, bounds.getY());
        bottom = std::min (bottom, bounds.getBottom());
    }
    const float left = buttonBounds (first).toFloat().getCentreX();
    const float right = buttonBounds (first + 4).toFloat().getCentreX();
    const float x = left + (right - left) * (float) (index - first) / 4.0f;
    return { x, (top + bottom) * 0.5f };
}

juce::Rectangle<int> EditorPlacement::bigKnobBody() { return painted (287.0, 309.5, bigBodyWidth, bigBodyHeight); }
juce::Rectangle<int> EditorPlacement::inputKnobBody() { return painted (131.0, 104.0, smallBodyWidth, smallBodyHeight); }
juce::Rectangle<int> EditorPlacement::outputKnobBody() { return painted (803.0, 104.0, smallBodyWidth, smallBodyHeight); }

juce::Rectangle<int> EditorPlacement::mainKnob()
{
    return relative (242.0f / design, 254.0f / design, (float) bigDialWidth / design - 0.003f,
                     (float) bigDialHeight / design);
}

juce::Rectangle<int> EditorPlacement::inputKnob()
{
    return relative (132.0f / design, 104.0f / design, (float) smallDialSize / design, (float) smallDialSize / design);
}

juce::Rectangle<int> EditorPlacement::outputKnob()
{
    return relative (804.0f / design, 103.5f / design, (float) smallDialSize / design, (float) smallDialSize / design);
}

juce::Rectangle<int> EditorPlacement::resizeButton() { return relative (0.93265307f, 0.9403061f, 0.057142857f, 0.05612245f); }
juce::Rectangle<int> EditorPlacement::settingsButton() { return relative (0.01377551f, 0.9403061f, 0.057142857f, 0.05612245f); }
juce::Rectangle<int> EditorPlacement::inputMeter() { return relative (0.11846939f, 0.11734694f, 0.0051020407f, 0.039285716f); }
juce::Rectangle<int> EditorPlacement::outputMeter() { return relative (0.88561225f, 0.11734694f, 0.0051020407f, 0.039285716f); }
juce::Rectangle<int> EditorPlacement::inputClipLamp() { return relative (0.11846939f, 0.1122449f, 0.0051020407f, 0.0030612245f); }
juce::Rectangle<int> EditorPlacement::outputClipLamp() { return relative (0.88561225f, 0.1122449f, 0.0051020407f, 0.0030612245f); }

juce::Rectangle<int> EditorPlacement::knobNameLabel() { return relative (0.4f, 0.45f, 0.2f, 0.06f); }
juce::Rectangle<int> EditorPlacement::knobValueLabel() { return relative (0.4f, 0.505f, 0.2f, 0.04f); }
juce::Rectangle<int> EditorPlacement::inputGainLabel() { return relative (131.0f / design, 125.0f / design, 57.0f / design, 0.1f); }
juce::Rectangle<int> EditorPlacement::outputGainLabel() { return relative (803.0f / design, 125.0f / design, 57.0f / design, 0.1f); }

float EditorPlacement::glowRadius (juce::Rectangle<int> knob)
{
    const float inset = 0.093f * (float) knob.getWidth();
    return ((float) knob.getWidth() - 2.0f * inset) * 0.5f;
}

} // namespace artwork
