#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{

// An empty image of the given size with an alpha channel; every resource is
// drawn into one of these.
juce::Image transparentImage (int width, int height);

// A soft copy of `source`: three box blurs of `radius` pixels, close to a
// Gaussian. Pixels outside the image count as transparent.
juce::Image blurred (const juce::Image& source, int radius);

// Fills `shape` in `colour` on an image of `size`, blurred by `radius`: the
// halo drawn behind lit parts and the soft shadows under raised ones.
juce::Image softShape (const juce::Path& shape, juce::Colour colour, juce::Rectangle<int> size, int radius);

// Grey value noise in [-1, 1] per pixel, smeared along x by `streak` pixels
// (brushed metal). Deterministic for a seed.
std::vector<float> brushedNoise (int width, int height, juce::int64 seed, int streak);

// Adds `amount` × noise to the brightness of every pixel of an opaque image.
void addGrain (juce::Image& image, const std::vector<float>& noise, float amount);

} // namespace artwork
