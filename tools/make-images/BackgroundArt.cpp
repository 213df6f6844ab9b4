/*
 * Paints the opaque background as layers on a brushed plate: frame, louvres and screws, then the
 * recessed panel with the knob wells, scales and row channels, then the input and output names and
 * meter recesses, then the lit product name and maker, and finally a vignette. Shared helpers do
 * most of the work: recess cuts hollows, ticks draws scales, engravedText sinks letters, and
 * softShape supplies every shadow and glow. Each layer paints over the earlier ones, so the call
 * order in draw decides what covers what.
 */
#include "BackgroundArt.h"

#include "ArtEffects.h"
#include "ArtGeometry.h"
#include "EditorPlacement.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

namespace
{
constexpr int size = EditorPlacement::designSize;
constexpr float pi = juce::MathConstants<float>::pi;

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return path;
}

juce::Path roundedRect (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

// A hollow: dark fill, a shadow thrown in from the upper edge and a faint
// light lip along the lower edge.
void recess (juce::Graphics& g, const juce::Path& shape, float depth, float darkness)
{
    g.setColour (juce::Colours::black.withAlpha (darkness));
    g.fillPath (shape);

    // surround is the whole square plus the shape; under even-odd filling their overlap drops out,
    // leaving only what lies outside the shape.
    juce::Path surround;
    surround.addRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size));
    surround.addPath (shape);
    surround.setUsingNonZeroWinding (false);
    {
        // The blurred outside is drawn only inside the shape and shifted down by 0.6·depth, so the
        // shadow gathers under the upper edge. Example: depth 10 blurs by 10 px and shifts by 6
        // px.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.drawImageAt (softShape (surround, juce::Colours::black.withAlpha (0.9f), { size, size },
                                  juce::jmax (1, juce::roundToInt (depth))),
                       0, juce::roundToInt (depth * 0.6f));
    }

    const auto area = shape.getBounds();
    // The lip runs from nothing at the shape's vertical middle to faint white at its bottom, so
    // the 1 px stroke lights only the lower rim.
    juce::ColourGradient lip (juce::Colours::white.withAlpha (0.0f), 0.0f, area.getCentreY(),
                              juce::Colours::white.withAlpha (0.09f), 0.0f, area.getBottom(), false);
    g.setGradientFill (lip);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void ticks (juce::Graphics& g, juce::Point<float> centre, int count, float inner, float outer, float majorWidth,
            float minorWidth, int majorEvery)
{
    for (int i = 0; i < count; ++i)
    {
        const bool major = i % majorEvery == 0;
        // Ticks are spread evenly from sweepStart to sweepEnd, both ends included. Example: 31
        // ticks across 270° lie 9° apart, and with majorEvery 3 the ticks 0, 3, …, 30 are major,
        // so both end ticks are major.
        const float angle = ArtGeometry::sweepStart
                            + (ArtGeometry::sweepEnd - ArtGeometry::sweepStart) * (float) i / (float) (count - 1);
        // Minor ticks start 35 % of the way out, which makes them shorter than major ones.
        const float from = major ? inner : inner + (outer - inner) * 0.35f;
        juce::Line<float> tick (ArtGeometry::onCircle (centre, from, angle), ArtGeometry::onCircle (centre, outer, angle));
        g.setColour (major ? Palette::engraving : Palette::engravingDim);
        g.drawLine (tick, major ? majorWidth : minorWidth);
    }
}

void engravedText (juce::Graphics& g, const juce::Path& text, juce::Colour colour)
{
    // A dark copy 1 px up and a faint light copy 1 px down, with the face drawn over both, make
    // the letters look cut in.
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillPath (text, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (text, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (text);
}

void screw (juce::Graphics& g, juce::Point<float> centre, float angle)
{
    const float radius = 8.5f;
    g.drawImageAt (softShape (circle (centre.translated (0.0f, 2.0f), radius), juce::Colours::black, { size, size }, 2),
                   0, 0);
    juce::ColourGradient head (juce::Colour (0xff5a5a60), centre.x - radius, centre.y - radius,
                               juce::Colour (0xff18181a), centre.x + radius, centre.y + radius, false);
    g.setGradientFill (head);
    g.fillPath (circle (centre, radius));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (circle (centre, radius), juce::PathStrokeType (1.0f));

    // The two slots cross at right angles. Each is drawn as a wide light line with a narrower dark
    // line on top, which leaves a light rim.
    for (const float arm : { angle, angle + pi * 0.5f })
    {
        const juce::Line<float> slot (ArtGeometry::onCircle (centre, radius * 0.65f, arm),
                                      ArtGeometry::onCircle (centre, radius * 0.65f, arm + pi));
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine (slot, 2.6f);
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.drawLine (slot, 1.8f);
    }
}

// Louvres with a faint ember light behind them, as from valves inside the head.
void louvres (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float slotHeight = 7.0f, pitch = 17.0f;
    // Slots are added while a whole one still fits. Example: height 400, pitch 17 and slot 7 give
    // 24 slots, the last starting 391 px down.
    for (float y = area.getY(); y + slotHeight <= area.getBottom(); y += pitch)
    {
        const auto slot = juce::Rectangle<float> (area.getX(), y, area.getWidth(), slotHeight);
        const auto shape = roundedRect (slot, slotHeight * 0.5f);
        recess (g, shape, 2.0f, 0.95f);

        const float middle = (y - area.getY()) / area.getHeight();
        // A bell curve over the slot's relative position warms the middle slots most: middle 0.5
        // gives alpha 0.32, while the top slot gives about 0.12.
        const float warmth = 0.10f + 0.22f * std::exp (-std::pow ((middle - 0.5f) * 3.0f, 2.0f));
        juce::ColourGradient ember (juce::Colour (0xffff7a10).withAlpha (warmth), slot.getCentreX(), slot.getCentreY(),
                                    juce::Colour (0xffff7a10).withAlpha (0.0f), slot.getX(), slot.getCentreY(), true);
        // The ember is clipped to the rounded slot, and the saved state restores the clip at the
        // end of each pass of the loop.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setGradientFill (ember);
        g.fillRect (slot.reduced (0.0f, 2.0f));
    }
}

void knobWell (juce::Graphics& g, juce::Point<float> centre, float radius, float trackInner, float trackOuter)
{
    juce::ColourGradient well (juce::Colours::black.withAlpha (0.85f), centre.x, centre.y,
                               juce::Colours::black.withAlpha (0.45f), centre.x + radius, centre.y, true);
    g.setGradientFill (well);
    g.fillPath (circle (centre, radius));
    // With darkness 0 the fill is transparent black, so recess only adds its inner shadow and lip
    // on top of the radial gradient.
    recess (g, circle (centre, radius), radius * 0.05f, 0.0f);

    // The dark track in which the knob's amber arc lights up.
    juce::Path track;
    // A full-circle pie segment with inner proportion trackInner/trackOuter is a ring between
    // those two radii.
    track.addPieSegment (centre.x - trackOuter, centre.y - trackOuter, trackOuter * 2.0f, trackOuter * 2.0f, 0.0f,
                         2.0f * pi, trackInner / trackOuter);
    g.setColour (Palette::well);
    g.fillPath (track);
}

// The dark faceplate: a vertical gradient under two layers of brushed grain.
juce::Image plate()
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        juce::ColourGradient base (juce::Colour (0xff1b1b1e), 0.0f, 0.0f, juce::Colour (0xff0b0b0c), 0.0f, (float) size,
                                   false);
        base.addColour (0.45, juce::Colour (0xff141416));
        g.setGradientFill (base);
        g.fillAll();
    }
    // A coarse layer smeared 48 px along x at strength 7, then an unsmeared fine layer at 2.5; the
    // two use different seeds.
    addGrain (image, brushedNoise (size, size, 0x5e77e1, 48), 7.0f);
    addGrain (image, brushedNoise (size, size, 0x0b1ade, 0), 2.5f);
    return image;
}

// Its frame, the louvres either side and the four screws.
void frameAndFittings (juce::Graphics& g)
{
    const auto whole = juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size);

    // Outer frame of the faceplate.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (roundedRect (whole.reduced (5.0f), 14.0f), juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.strokePath (roundedRect (whole.reduced (8.0f), 12.0f), juce::PathStrokeType (1.0f));

    louvres (g, { 48.0f, 300.0f, 96.0f, 400.0f });
    // The right louvres mirror the left ones: each set sits 48 px in from its side and is 96 px
    // wide.
    louvres (g, { (float) size - 144.0f, 300.0f, 96.0f, 400.0f });

    for (const auto& corner : { juce::Point<float> (34.0f, 34.0f), juce::Point<float> ((float) size - 34.0f, 34.0f),
                                juce::Point<float> (34.0f, (float) size - 96.0f),
                                juce::Point<float> ((float) size - 34.0f, (float) size - 96.0f) })
        screw (g, corner, 0.35f + corner.x * 0.001f + corner.y * 0.0007f);
}

void controlPanel (juce::Graphics& g)
{
    // Control panel with the large knob's well, scale and the two rows.
    recess (g, roundedRect (ArtGeometry::panel(), ArtGeometry::panelCorner), 10.0f, 0.38f);

    const auto bigCentre = ArtGeometry::bigKnobCentre();
    const float glow = EditorPlacement::glowRadius (EditorPlacement::mainKnob());
    // The track ring spans 93 % to 104 % of the main knob's glow radius, so it sits under the
    // knob's lit arc.
    knobWell (g, bigCentre, ArtGeometry::wellRadius, glow * 0.93f, glow * 1.04f);
    ticks (g, bigCentre, 31, ArtGeometry::bigTickInner, ArtGeometry::bigTickOuter, 2.4f, 1.3f, 3);

    for (int row = 0; row < 2; ++row)
    {
        const auto channel = ArtGeometry::rowChannel (row);
        recess (g, roundedRect (channel, 12.0f), 4.0f, 0.75f);
    }
}

void inputAndOutput (juce::Graphics& g, const ArtFonts& fonts)
{
    // Input and output: sockets, scales and meter slots.
    for (const bool input : { true, false })
    {
        const auto centre = input ? ArtGeometry::inputKnobCentre() : ArtGeometry::outputKnobCentre();
        const auto knob = input ? EditorPlacement::inputKnob() : EditorPlacement::outputKnob();
        const float smallGlow = EditorPlacement::glowRadius (knob);
        knobWell (g, centre, smallGlow + 4.5f, smallGlow * 0.86f, smallGlow * 1.06f);
        // The scale starts 7 px past the glow radius. 11 ticks lie 27° apart, and with majorEvery
        // 5 the ticks 0, 5 and 10 are major.
        ticks (g, centre, 11, smallGlow + 7.0f, smallGlow + 12.0f, 1.6f, 1.0f, 5);

        // The meter and its clip lamp share one recess: their union, grown by 2.5 px.
        const auto meter = (input ? EditorPlacement::inputMeter() : EditorPlacement::outputMeter())
                               .getUnion (input ? EditorPlacement::inputClipLamp() : EditorPlacement::outputClipLamp())
                               .toFloat();
        recess (g, roundedRect (meter.expanded (2.5f, 2.5f), 2.5f), 1.5f, 0.9f);

        const auto name = textOutline (fonts.display (23.0f), input ? "INPUT" : "OUTPUT", { centre.x, 86.0f }, 3.0f);
        engravedText (g, name, Palette::engraving);
    }
}

void productNames (juce::Graphics& g, const ArtFonts& fonts)
{
    // The product name, cut into the plate and lit from behind in amber.
    const auto title = ArtGeometry::productName (fonts);
    // Layer order: a blurred amber halo first, then a 3 px black outline, then the chrome fill,
    // which covers the inner half of that stroke.
    g.drawImageAt (softShape (title, Palette::amber.withAlpha (0.30f), { size, size }, 9), 0, 0);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.strokePath (title, juce::PathStrokeType (3.0f));
    const auto titleArea = title.getBounds();
    juce::ColourGradient chrome (juce::Colour (0xfff2f2f4), 0.0f, titleArea.getY(), juce::Colour (0xff9a9aa2), 0.0f,
                                 titleArea.getBottom(), false);
    // The close stops at 0.48 and 0.52 put a sharp step from light to dark across the middle of
    // the letters.
    chrome.addColour (0.48, juce::Colour (0xffd8d8de));
    chrome.addColour (0.52, juce::Colour (0xff6e6e76));
    g.setGradientFill (chrome);
    g.fillPath (title);

    const auto maker = textOutline (fonts.plain (13.0f), "ORVANTIC", { (float) size * 0.5f, 905.0f }, 6.0f);
    engravedText (g, maker, Palette::engravingDim);
}

void darkenTheEdges (juce::Graphics& g)
{
    // Vignette: the eye goes to the middle.
    juce::ColourGradient vignette (juce::Colours::black.withAlpha (0.0f), (float) size * 0.5f, (float) size * 0.52f,
                                   juce::Colours::black.withAlpha (0.55f), 0.0f, 0.0f, true);
    vignette.addColour (0.55, juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (vignette);
    g.fillAll();
}
} // namespace

juce::Image BackgroundArt::draw (const ArtFonts& fonts)
{
    // plate() supplies the opaque base and darkenTheEdges runs last, so the vignette darkens
    // everything drawn before it.
    auto image = plate();
    juce::Graphics g (image);
    frameAndFittings (g);
    controlPanel (g);
    inputAndOutput (g, fonts);
    productNames (g, fonts);
    darkenTheEdges (g);
    return image;
}

} // namespace artwork
