#pragma once

#include "ArtFonts.h"
#include "gui/ImagePlacement.h"

namespace artwork
{

// Shapes of the background that the light-line overlay traces, so the two
// images agree on where the panel, the knob well and the rows lie.
struct ArtGeometry
{
    // The recessed panel that holds the preset row, the large knob and the bottom row.
    static juce::Rectangle<float> panel();
    static constexpr float panelCorner = 20.0f;

    static juce::Point<float> bigKnobCentre();
    static juce::Point<float> inputKnobCentre();
    static juce::Point<float> outputKnobCentre();

    // Scale ticks around a knob run from −135° to +135°, as its pointer does.
    static constexpr float sweepStart = -2.3561945f, sweepEnd = 2.3561945f;
    static constexpr float bigTickInner = 226.0f, bigTickOuter = 236.0f, bigArcRadius = 242.0f;
    static constexpr float wellRadius = Gui::placement::bigKnobWellRadius;

    // The dark channel behind the plates of a row (index 0: bottom, 1: presets).
    static juce::Rectangle<float> rowChannel (int row);

    // The product name as painted at the top of the plate.
    static juce::Path productName (const ArtFonts& fonts);

    static juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle);
};

} // namespace artwork
