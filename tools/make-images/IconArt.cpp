/*
 * Draws the resize and settings icons as filled paths centred in images of the sizes
 * EditorPlacement gives. resizeSymbol and gearSymbol build the shapes in image coordinates. draw
 * lays softShape's image of the symbol underneath, a black copy one pixel lower at rest or an
 * amber halo when hovered. It then fills the symbol in engraving grey or amber.
 */
#include "IconArt.h"

#include "ArtEffects.h"
#include "EditorPlacement.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Two arrows pulling the corners apart: "make the window bigger or smaller".
juce::Path resizeSymbol (juce::Point<float> centre)
{
    juce::Path arrows;
    // One pass per direction: direction 1 puts a tip 13 pixels up and right of the centre, and −1
    // puts one down and left.
    const float reach = 13.0f, headSize = 9.0f, shaft = 3.2f;
    for (const float direction : { 1.0f, -1.0f })
    {
        const juce::Point<float> tip (centre.x + reach * direction, centre.y - reach * direction);
        juce::Path head;
        head.addTriangle (tip, tip.translated (-headSize * direction, 0.0f), tip.translated (0.0f, headSize * direction));
        arrows.addPath (head);
        juce::Path line;
        line.startNewSubPath (centre.translated (2.0f * direction, -2.0f * direction));
        // The shaft starts 2 pixels off the centre and stops 3 pixels short of the tip on each
        // axis, so its butt end sits inside the head.
        line.lineTo (tip.translated (-3.0f * direction, 3.0f * direction));
        juce::Path stroked;
        // The shaft is turned into a filled outline because draw fills the path; a bare line would
        // fill nothing.
        juce::PathStrokeType (shaft, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, line);
        arrows.addPath (stroked);
    }
    return arrows;
}

juce::Path gearSymbol (juce::Point<float> centre)
{
    const int teeth = 8;
    const float outer = 16.5f, root = 12.5f, hole = 5.5f;
    juce::Path gear;
    // There are 32 points, four per tooth, each 11.25° apart. Angles run clockwise from straight
    // up, and the 0.5 offset keeps points off the vertical.
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Each tooth: rise, top, fall, gap, a quarter of the pitch each.
        const float angle = 2.0f * pi * ((float) i + 0.5f) / (float) (teeth * 4);
        const float radius = (i % 4 == 1 || i % 4 == 2) ? outer : root;
        const juce::Point<float> point (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
        if (i == 0)
            gear.startNewSubPath (point);
        else
            gear.lineTo (point);
    }
    gear.closeSubPath();
    gear = gear.createPathWithRoundedCorners (1.5f);
    gear.addEllipse (centre.x - hole, centre.y - hole, hole * 2.0f, hole * 2.0f);
    // Even-odd filling turns the centre ellipse into a hole instead of filling it.
    gear.setUsingNonZeroWinding (false);
    return gear;
}
} // namespace

juce::Image IconArt::draw (int width, int height, const juce::Path& symbol, bool hovered)
{
    auto image = transparentImage (width, height);
    juce::Graphics g (image);
    if (hovered)
    {
        // The halo uses radius 3 at the image origin; the rest shadow below uses radius 2 shifted
        // one pixel down.
        g.drawImageAt (softShape (symbol, Palette::amber, image.getBounds(), 3), 0, 0);
        g.setColour (Palette::amber);
    }
    else
    {
        g.drawImageAt (softShape (symbol, juce::Colours::black, image.getBounds(), 2), 0, 1);
        g.setColour (Palette::engraving);
    }
    g.fillPath (symbol);
    return image;
}

juce::Image IconArt::resize (bool hovered)
{
    const int w = EditorPlacement::resizeWidth, h = EditorPlacement::resizeHeight;
    // The symbol is centred in the image; for 56 × 55 that is (28, 27.5).
    return draw (w, h, resizeSymbol ({ (float) w * 0.5f, (float) h * 0.5f }), hovered);
}

juce::Image IconArt::settingsGear (bool hovered)
{
    const int w = EditorPlacement::gearWidth, h = EditorPlacement::gearHeight;
    return draw (w, h, gearSymbol ({ (float) w * 0.5f, (float) h * 0.5f }), hovered);
}

} // namespace artwork
