/*
 * Turns the editor's placement table into integer pixel rectangles in the 980-pixel design window
 * at scale 1.0. Components go through relative, which multiplies window fractions by designSize
 * and rounds each coordinate to the nearest pixel. Painted knob bodies instead truncate their
 * design corner and keep the table's fixed size. Button bounds are converted from design pixels to
 * fractions first, so they round through relative like any fractional component. plateCentre
 * builds on buttonBounds to place each row's plates evenly.
 */
#include "EditorPlacement.h"

#include <algorithm>

namespace artwork
{

namespace
{
namespace table = Gui::placement;

// Kept as float so every division by it in this file is floating-point.
constexpr float design = (float) EditorPlacement::designSize;

// The editor paints its fixed images at design positions truncated at scale 1.0.
juce::Rectangle<int> painted (table::DesignPoint corner, int width, int height)
{
    // The cast truncates toward zero, so a corner at (12.7, 30.2) paints at (12, 30).
    return { (int) corner.x, (int) corner.y, width, height };
}
} // namespace

juce::Rectangle<int> EditorPlacement::relative (float x, float y, float w, float h)
{
    // Each of x, y, width and height is scaled and rounded on its own: x = 0.1 gives 98, and w =
    // 0.0505 gives 49.49, which rounds to 49.
    return (juce::Rectangle<float> (x, y, w, h) * juce::Point<float> (design, design)).toNearestInt();
}

juce::Rectangle<int> EditorPlacement::relative (Gui::placement::Fractions fractions)
{
    return relative (fractions.x, fractions.y, fractions.width, fractions.height);
}

juce::Rectangle<int> EditorPlacement::buttonBounds (int index)
{
    // index must lie within buttons(); operator[] does no bounds check.
    const auto& button = buttons()[(size_t) index];
    // Dividing by design here and multiplying back in relative means the only rounding is the
    // final one.
    return relative (button.x / design, button.y / design, (float) button.width / design,
                     (float) button.height / design);
}

juce::Point<float> EditorPlacement::plateCentre (int index)
{
    // A row holds five buttons, starting at 0 for bottom buttons and at 5 otherwise.
    const int first = isBottomButton (index) ? 0 : 5;
    float top = 0.0f, bottom = design;
    // top ends as the lowest top edge and bottom as the highest bottom edge, so the plate is
    // centred in the band that all five buttons share.
    for (int i = first; i < first + 5; ++i)
    {
        const auto bounds = buttonBounds (i).toFloat();
        top = std::max (top, bounds.getY());
        bottom = std::min (bottom, bounds.getBottom());
    }
    const float left = buttonBounds (first).toFloat().getCentreX();
    const float right = buttonBounds (first + 4).toFloat().getCentreX();
    // Interpolates between the centres of the row's first and last buttons: with left 100, right
    // 500 and index 7 in the row starting at 5, x = 100 + 400 × 2 / 4 = 300.
    const float x = left + (right - left) * (float) (index - first) / 4.0f;
    return { x, (top + bottom) * 0.5f };
}

juce::Rectangle<int> EditorPlacement::bigKnobBody() { return painted (table::bigKnobBody, bigBodyWidth, bigBodyHeight); }
juce::Rectangle<int> EditorPlacement::inputKnobBody() { return painted (table::inputKnobBody, smallBodyWidth, smallBodyHeight); }
juce::Rectangle<int> EditorPlacement::outputKnobBody() { return painted (table::outputKnobBody, smallBodyWidth, smallBodyHeight); }

juce::Rectangle<int> EditorPlacement::mainKnob()
{
    // mainKnobWidthTrim is subtracted from the width fraction, so the knob component comes out
    // narrower than the dial image by that share of the window.
    return relative (table::mainKnob.x / design, table::mainKnob.y / design,
                     (float) bigDialWidth / design - table::mainKnobWidthTrim, (float) bigDialHeight / design);
}

juce::Rectangle<int> EditorPlacement::inputKnob()
{
    return relative (table::inputKnob.x / design, table::inputKnob.y / design, (float) smallDialSize / design,
                     (float) smallDialSize / design);
}

juce::Rectangle<int> EditorPlacement::outputKnob()
{
    return relative (table::outputKnob.x / design, table::outputKnob.y / design, (float) smallDialSize / design,
                     (float) smallDialSize / design);
}

juce::Rectangle<int> EditorPlacement::resizeButton() { return relative (table::resizeButton); }
juce::Rectangle<int> EditorPlacement::settingsButton() { return relative (table::settingsButton); }
juce::Rectangle<int> EditorPlacement::inputMeter() { return relative (table::inputMeter); }
juce::Rectangle<int> EditorPlacement::outputMeter() { return relative (table::outputMeter); }
juce::Rectangle<int> EditorPlacement::inputClipLamp() { return relative (table::inputClipLamp); }
juce::Rectangle<int> EditorPlacement::outputClipLamp() { return relative (table::outputClipLamp); }

juce::Rectangle<int> EditorPlacement::knobNameLabel() { return relative (table::knobNameLabel); }
juce::Rectangle<int> EditorPlacement::knobValueLabel() { return relative (table::knobValueLabel); }

juce::Rectangle<int> EditorPlacement::inputGainLabel()
{
    // The height is already a fraction of the window and is not divided by design.
    return relative (table::inputGainLabel.x / design, table::inputGainLabel.y / design, table::gainLabelWidth / design,
                     table::gainLabelHeightFraction);
}

juce::Rectangle<int> EditorPlacement::outputGainLabel()
{
    return relative (table::outputGainLabel.x / design, table::outputGainLabel.y / design, table::gainLabelWidth / design,
                     table::gainLabelHeightFraction);
}

float EditorPlacement::glowRadius (juce::Rectangle<int> knob)
{
    // For a 100-pixel-wide knob, inset is 9.3 and the radius is (100 − 18.6) / 2 = 40.7.
    const float inset = 0.093f * (float) knob.getWidth();
    return ((float) knob.getWidth() - 2.0f * inset) * 0.5f;
}

} // namespace artwork
