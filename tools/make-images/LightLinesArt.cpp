/*
 * Paints the light-line overlay onto a transparent design-size image. It draws the panel outline,
 * an arc around the big knob with dots at both ends, and a fading rule on each side of the product
 * name. All geometry comes from ArtGeometry, so the lines follow the same shapes as the other art.
 * lightLine lays a soft amber halo under a thin warm-white stroke.
 */
#include "LightLinesArt.h"

#include "ArtEffects.h"
#include "ArtGeometry.h"
#include "EditorPlacement.h"
#include "Palette.h"

namespace artwork
{

namespace
{
constexpr int size = EditorPlacement::designSize;

// A line of light: a soft amber halo under a thin warm-white stroke.
void lightLine (juce::Graphics& g, const juce::Path& line, float alpha)
{
    juce::Path stroke;
    // The visible line is 1.2 pixels wide with rounded ends; the 3-pixel outline below only feeds
    // the halo.
    juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, line);
    juce::Path halo;
    juce::PathStrokeType (3.0f).createStrokedPath (halo, line);
    // The halo is drawn from a full window-size image placed at the origin, so the path stays in
    // window coordinates. Its alpha is 0.55 of the line's.
    g.drawImageAt (softShape (halo, Palette::amber.withAlpha (alpha * 0.55f), { size, size }, 3), 0, 0);
    g.setColour (Palette::lightLine.withAlpha (alpha));
    g.fillPath (stroke);
}

// A straight rule that fades out towards its far end.
void fadingRule (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    juce::Path stroke;
    juce::PathStrokeType (1.2f).createStrokedPath (stroke, line);
    // Alpha falls from 0.6 at from to 0 at to, so the rule fades toward its far end.
    juce::ColourGradient fade (Palette::lightLine.withAlpha (0.6f), from, Palette::lightLine.withAlpha (0.0f), to, false);
    g.setGradientFill (fade);
    g.fillPath (stroke);
}
} // namespace

juce::Image LightLinesArt::draw (const ArtFonts& fonts)
{
    auto image = transparentImage (size, size);
    juce::Graphics g (image);

    juce::Path frame;
    // The rectangle is shrunk by half a pixel on every side so the outline sits just inside the
    // panel edge.
    frame.addRoundedRectangle (ArtGeometry::panel().reduced (0.5f), ArtGeometry::panelCorner);
    lightLine (g, frame, 0.30f);

    const auto centre = ArtGeometry::bigKnobCentre();
    const float radius = ArtGeometry::bigArcRadius;
    juce::Path arc;
    // JUCE measures these angles clockwise from 12 o'clock; the final true starts a new subpath.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, ArtGeometry::sweepStart, ArtGeometry::sweepEnd, true);
    lightLine (g, arc, 0.42f);
    for (const float end : { ArtGeometry::sweepStart, ArtGeometry::sweepEnd })
    {
        const auto dot = ArtGeometry::onCircle (centre, radius, end);
        juce::Path mark;
        mark.addEllipse (dot.x - 2.5f, dot.y - 2.5f, 5.0f, 5.0f);
        g.drawImageAt (softShape (mark, Palette::amber.withAlpha (0.7f), { size, size }, 3), 0, 0);
        g.setColour (Palette::lightLine.withAlpha (0.8f));
        g.fillPath (mark);
    }

    // Rules beside the product name, measured from the same outline as the art's.
    const auto title = ArtGeometry::productName (fonts).getBounds();
    const float y = title.getCentreY();
    // Each rule runs from 22 to 110 pixels beyond the title's edge, 88 pixels long, and fades
    // outward.
    fadingRule (g, { title.getX() - 22.0f, y }, { title.getX() - 110.0f, y });
    fadingRule (g, { title.getRight() + 22.0f, y }, { title.getRight() + 110.0f, y });
    return image;
}

} // namespace artwork
