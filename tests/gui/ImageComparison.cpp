/*
 * Helpers that compare editor renders with the reference artwork: a fixed table of design areas, a
 * per-area mean pixel difference, the reference window cut from the preview sheet at a requested
 * size, and a PNG writer for saving renders. The regions are in 980-unit design coordinates, so a
 * caller comparing a smaller window has to scale them before passing an area to meanDifference.
 */
#include "ImageComparison.h"

#include <cmath>
#include <cstdlib>

namespace ImageComparison
{

const std::vector<Region>& staticRegions()
{
    // A function-local static, built once on the first call; each later call returns the same
    // vector.
    static const std::vector<Region> regions {
        { "title art", { 250, 45, 480, 90 }, true },
        { "left louvres", { 40, 290, 110, 420 }, true },
        { "right louvres", { 830, 290, 110, 420 }, true },
        { "maker's name", { 300, 880, 380, 40 }, false },
        { "large knob body, lower part", { 400, 620, 180, 80 }, false },
        { "input knob body, lower part", { 140, 146, 40, 14 }, true },
        { "output knob body, lower part", { 812, 146, 40, 14 }, true },
        { "gain button (lit)", { 212, 747, 108, 69 }, true },
        { "gate button", { 327, 748, 104, 63 }, true },
        { "eq button", { 438, 745, 105, 66 }, true },
        { "ir button", { 550, 747, 106, 64 }, true },
        { "reverb button", { 663, 748, 108, 67 }, true },
        { "p1 button (lit)", { 212, 184, 108, 69 }, true },
        { "p2 button", { 327, 186, 104, 63 }, true },
        { "p3 button", { 438, 183, 105, 66 }, true },
        { "p4 button", { 550, 185, 106, 64 }, true },
        { "p5 button", { 663, 186, 108, 67 }, true },
        { "resize button", { 914, 922, 56, 55 }, true },
        { "settings button", { 14, 922, 56, 55 }, true },
    };
    return regions;
}

double meanDifference (const juce::Image& a, juce::Rectangle<int> area, const juce::Image& b, juce::Point<int> offset)
{
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    double sum = 0.0;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int bx = x + offset.x, by = y + offset.y;
            // Any pixel of the area that falls outside either image gives the worst score at once,
            // rather than a mean over the pixels that do fit.
            if (x < 0 || y < 0 || x >= a.getWidth() || y >= a.getHeight() || bx < 0 || by < 0 || bx >= b.getWidth()
                || by >= b.getHeight())
                return 255.0;

            const auto ca = pixelsA.getPixelColour (x, y);
            const auto cb = pixelsB.getPixelColour (bx, by);
            // Example: colours (10, 20, 30) and (13, 20, 25) add 3 + 0 + 5 = 8 over 3 channels, a
            // mean of about 2.67.
            sum += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                   + std::abs (ca.getBlue() - cb.getBlue());
            count += 3;
        }
    // An empty area counts no channels and so also scores 255.
    return count > 0 ? sum / count : 255.0;
}

juce::Image referenceWindow (int size)
{
    const auto sheet = juce::ImageFileFormat::loadFrom (juce::File (VEXMIRE_SOURCE_DIR).getChildFile ("assets/images/preview.png"));
    if (! sheet.isValid())
        return {};

    // The window as it opens is the left 980 × 980 square of the sheet; 980 is returned as an
    // unscaled copy and any other size, such as 735, is resampled.
    const auto left = sheet.getClippedImage ({ 0, 0, 980, 980 });
    if (size == 980)
        return left.createCopy();
    return left.rescaled (size, size, juce::Graphics::highResamplingQuality);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes after the end of an existing file, so the old file is deleted
    // first to stop an earlier render from staying at the front.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

} // namespace ImageComparison
