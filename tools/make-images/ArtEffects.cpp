/*
 * Image helpers for the art: blank ARGB canvases, a blur made of repeated running-sum box passes,
 * soft blurred fills of paths, and per-pixel grain. blurred splits an image into four float planes
 * of its premultiplied channels and box-blurs each plane three times along x and y through
 * boxPass. It then writes them back, clamped so no colour exceeds alpha. brushedNoise builds a
 * seeded field, optionally smeared along x by the same boxPass, and addGrain adds it to each pixel
 * as an equal offset on all three colour channels.
 */
#include "ArtEffects.h"

#include <algorithm>
#include <cmath>

namespace artwork
{

namespace
{
// One running-sum box pass over every row (stride 1) or column (stride width)
// of a single-channel plane.
void boxPass (std::vector<float>& plane, int width, int height, int radius, bool alongX)
{
    // A horizontal pass treats each row as a line of width samples one apart; a vertical pass
    // treats each column as a line of height samples, width apart.
    const int lines = alongX ? height : width;
    const int length = alongX ? width : height;
    const int step = alongX ? 1 : width;
    const float scale = 1.0f / (float) (2 * radius + 1);
    // The line is copied out first because results are written back into the same plane while the
    // window still needs the unblurred values.
    std::vector<float> line ((size_t) length);

    for (int l = 0; l < lines; ++l)
    {
        const int start = alongX ? l * width : l;
        for (int i = 0; i < length; ++i)
            line[(size_t) i] = plane[(size_t) (start + i * step)];

        // The first window spans -radius..radius. Indices outside the line add nothing, but scale
        // still divides by 2·radius+1, so edges fade toward zero as if the outside were
        // transparent.
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length)
                sum += line[(size_t) i];

        for (int i = 0; i < length; ++i)
        {
            plane[(size_t) (start + i * step)] = sum * scale;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0)
                sum -= line[(size_t) leaving];
            if (entering < length)
                sum += line[(size_t) entering];
        }
    }
}
} // namespace

juce::Image transparentImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Image blurred (const juce::Image& source, int radius)
{
    const int width = source.getWidth();
    const int height = source.getHeight();
    auto result = transparentImage (width, height);
    // A zero or negative radius returns an unblurred copy drawn onto the transparent canvas.
    if (radius <= 0)
    {
        juce::Graphics (result).drawImageAt (source, 0, 0);
        return result;
    }

    // After conversion to ARGB, each pixel pointer below can be read as a PixelARGB, whose colours
    // are premultiplied by alpha, so the planes blur premultiplied values.
    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    std::vector<std::vector<float>> planes (4, std::vector<float> ((size_t) (width * height)));
    {
        const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x, y));
                const auto index = (size_t) (y * width + x);
                planes[0][index] = p->getAlpha();
                planes[1][index] = p->getRed();
                planes[2][index] = p->getGreen();
                planes[3][index] = p->getBlue();
            }
    }

    // Three rounds of an x pass followed by a y pass approximate a Gaussian.
    for (auto& plane : planes)
        for (int pass = 0; pass < 3; ++pass)
        {
            boxPass (plane, width, height, radius, true);
            boxPass (plane, width, height, radius, false);
        }

    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto index = (size_t) (y * width + x);
            auto channel = [&] (int c, int limit) { return (juce::uint8) std::clamp ((int) std::lround (planes[(size_t) c][index]), 0, limit); };
            const auto alpha = channel (0, 255);
            // Premultiplied: no colour channel may exceed alpha.
            auto* p = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            p->setARGB (alpha, channel (1, alpha), channel (2, alpha), channel (3, alpha));
        }
    return result;
}

juce::Image softShape (const juce::Path& shape, juce::Colour colour, juce::Rectangle<int> size, int radius)
{
    auto image = transparentImage (size.getWidth(), size.getHeight());
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillPath (shape);
    }
    return blurred (image, radius);
}

std::vector<float> brushedNoise (int width, int height, juce::int64 seed, int streak)
{
    juce::Random random (seed);
    std::vector<float> noise ((size_t) (width * height));
    for (auto& value : noise)
        value = random.nextFloat() * 2.0f - 1.0f;

    // A streak of 0 leaves the noise unsmeared. Otherwise each value becomes the mean of
    // 2·streak+1 neighbours along x, which narrows its spread before the normalisation below.
    if (streak > 0)
        boxPass (noise, width, height, streak, true);

    // Normalise so the amount given to addGrain means the same at every streak.
    float peak = 0.0f;
    for (auto value : noise)
        peak = std::max (peak, std::abs (value));
    // An empty or all-zero field is left unchanged rather than divided by zero.
    if (peak > 0.0f)
        for (auto& value : noise)
            value /= peak;
    return noise;
}

void addGrain (juce::Image& image, const std::vector<float>& noise, float amount)
{
    // noise must hold width × height values in row-major order, one per pixel.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const float offset = amount * noise[(size_t) (y * image.getWidth() + x)];
            // The same offset goes to red, green and blue, so only brightness moves, and clamping
            // to alpha keeps the pixel validly premultiplied. Example: amount 7, noise −0.5, red
            // 20 gives 16.5, which rounds to 17.
            auto shift = [&] (juce::uint8 value) { return (juce::uint8) std::clamp ((int) std::lround ((float) value + offset), 0, (int) p->getAlpha()); };
            p->setARGB (p->getAlpha(), shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
        }
}

} // namespace artwork
