#pragma once

#include "ArtFonts.h"

namespace artwork
{

// The 980 × 980 background: dark brushed steel with the recessed control
// panel, the knob wells and their scales, the rows' channels, the painted
// names (product, INPUT, OUTPUT, maker) and ventilation louvres. Opaque.
class BackgroundArt
{
public:
    static juce::Image draw (const ArtFonts& fonts);
};

} // namespace artwork
