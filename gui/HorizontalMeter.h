#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
// A level meter: a white bar on black that rises from the bottom edge, empty at
// −60 dB and full at +6 dB, linear in dB (the name is the design's; the bar is
// vertical). The editor's timer writes level and repaints. Message thread only.
class HorizontalMeter : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    // Sets level; true when the bar drawn changes. Every level at or below
    // −60 dB draws the same empty bar and every level at or above +6 dB the
    // same full one, so a silent input, held at the processor's −100 dB
    // floor, changes nothing after its first tick.
    bool setLevel (float newLevel);

    float level = -60.0f; // dB
};
} // namespace Gui
