#pragma once

#include "ArtFonts.h"

namespace artwork
{

// The ten lit and unlit button pairs. Every image holds one plate of the same
// size, placed so that the plates of a row line up and are evenly spaced in
// the window although the images differ in size and position.
class ButtonArt
{
public:
    static constexpr float plateWidth = 88.0f, plateHeight = 46.0f;

    // `index` as in EditorPlacement::buttons().
    static juce::Image draw (const ArtFonts& fonts, int index, bool lit);
};

} // namespace artwork
