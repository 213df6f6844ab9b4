/*
 * Fixed layout values for the artwork: the panel rectangle, knob centres read from the editor's
 * placement, the channel behind each row of plates, the product-name path, and a helper that
 * places points on a circle.
 */
#include "ArtGeometry.h"

#include "ButtonArt.h"
#include "EditorPlacement.h"

#include <cmath>

namespace artwork
{

juce::Rectangle<float> ArtGeometry::panel()
{
    return { 186.0f, 166.0f, 608.0f, 668.0f };
}

juce::Point<float> ArtGeometry::bigKnobCentre() { return EditorPlacement::mainKnob().toFloat().getCentre(); }
juce::Point<float> ArtGeometry::inputKnobCentre() { return EditorPlacement::inputKnob().toFloat().getCentre(); }
juce::Point<float> ArtGeometry::outputKnobCentre() { return EditorPlacement::outputKnob().toFloat().getCentre(); }

juce::Rectangle<float> ArtGeometry::rowChannel (int row)
{
    // Row 0 spans plates 0 to 4 and any other row spans plates 5 to 9. The channel runs from the
    // first plate's left edge to the fifth plate's right edge and takes its height from the first
    // plate, with 9 px of margin all round.
    const int first = row == 0 ? 0 : 5;
    const auto left = EditorPlacement::plateCentre (first);
    const auto right = EditorPlacement::plateCentre (first + 4);
    const float margin = 9.0f;
    return juce::Rectangle<float>::leftTopRightBottom (left.x - ButtonArt::plateWidth * 0.5f - margin,
                                                       left.y - ButtonArt::plateHeight * 0.5f - margin,
                                                       right.x + ButtonArt::plateWidth * 0.5f + margin,
                                                       left.y + ButtonArt::plateHeight * 0.5f + margin);
}

juce::Path ArtGeometry::productName (const ArtFonts& fonts)
{
    return textOutline (fonts.display (104.0f), "VEXMIRE", { (float) EditorPlacement::designSize * 0.5f, 112.0f }, 7.0f);
}

juce::Point<float> ArtGeometry::onCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angle 0 points straight up and angles grow clockwise on screen, where y runs down. For
    // example, π/2 gives the point radius pixels to the right of centre.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

} // namespace artwork
