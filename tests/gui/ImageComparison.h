#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Pixel comparisons between a render or a screenshot of the editor and the
// reference artwork.
namespace ImageComparison
{

// A named area of the 980 × 980 design, in design units.
struct Region
{
    const char* name;
    juce::Rectangle<int> design;
    // Enough contrast that the same area a few pixels off differs clearly.
    bool showsShift;
};

// The areas whose pixels do not depend on parameter values, levels or text:
// background art, the parts of the knob bodies that no pointer or glow
// reaches, every image button (gain and p1 lit) and the two corner buttons.
const std::vector<Region>& staticRegions();

// Mean absolute difference per colour channel (0 to 255) between area of a
// and the same-sized area of b at offset.
double meanDifference (const juce::Image& a, juce::Rectangle<int> area, const juce::Image& b,
                       juce::Point<int> offset = {});

// The left half of the reference sheet (the window at scale 1.0 as it opens),
// resampled to size × size.
juce::Image referenceWindow (int size);

// Writes image as a PNG file; false when it cannot.
bool writePng (const juce::Image& image, const juce::File& file);

} // namespace ImageComparison
