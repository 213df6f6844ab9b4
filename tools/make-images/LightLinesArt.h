#pragma once

#include "ArtFonts.h"

namespace artwork
{

// The 980 × 980 overlay of thin light lines that frame the knob area: the
// panel's outline, the arc outside the large knob's scale and the rules
// beside the product name. Transparent everywhere else.
class LightLinesArt
{
public:
    static juce::Image draw (const ArtFonts& fonts);
};

} // namespace artwork
