#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{

// The window-corner icons: grey at rest, amber with a halo while hovered.
class IconArt
{
public:
    static juce::Image resize (bool hovered); // 56 × 55
    static juce::Image settingsGear (bool hovered); // 53 × 52

private:
    static juce::Image draw (int width, int height, const juce::Path& symbol, bool hovered);
};

} // namespace artwork
