#pragma once

#include "gui/HorizontalMeter.h"

namespace Gui
{
// A clip lamp: red once the editor's timer has lit it, until a mouse press
// clears it; black otherwise. Only its top 20 pixels are painted. The inherited
// level plays no part. Message thread only.
class clipIndicator : public HorizontalMeter
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Lights the lamp; true when it was dark, so that it must be drawn again.
    bool latch();

    bool clipped = false;
};
} // namespace Gui
