#pragma once

#include "ArtFonts.h"

#include <map>

namespace artwork
{

// A picture of the editor at scale 1.0 made from the drawn images, placed by
// the editor's own rules, for people to judge the art: on the left the window
// as it opens (gain and P1 lit), on the right every lit image and both hover
// icons. The knobs' glow and turned dials are painted as the knob paints them.
class PreviewSheet
{
public:
    static juce::Image draw (const ArtFonts& fonts, const std::map<juce::String, juce::Image>& images);
};

} // namespace artwork
