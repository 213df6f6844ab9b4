/*
 * Draws the knob bodies and the dial images. body paints onto a transparent image the size of the
 * painted body rectangle, in fixed order: shadows, knurled skirt, dark collar, spun cap. Each
 * layer covers part of the one before, so the order matters. Every detail size is a multiple of
 * unit = skirtRadius / 188, which gives the small knob the big knob's proportions. dial draws an
 * amber pointer at 12 o'clock with a glow and a bright core.
 */
#include "KnobArt.h"

#include "ArtEffects.h"
#include "EditorPlacement.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Light falls from the upper left.
constexpr float lightAngle = -0.7f;

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return path;
}

juce::Rectangle<float> square (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
}

// How much a surface facing `angle` (0 = up, clockwise) catches the light, 0 to 1.
float facing (float angle)
{
    // A surface facing lightAngle gives 1 and the opposite side gives 0; angle 0 gives 0.5 + 0.5 ×
    // cos 0.7 ≈ 0.88.
    return 0.5f + 0.5f * std::cos (angle - lightAngle);
}

void strokeBevel (juce::Graphics& g, juce::Point<float> centre, float radius, float width, float light, float dark)
{
    // The gradient runs from the upper left to the lower right, so the ring is light at top left
    // and dark at bottom right.
    juce::ColourGradient bevel (juce::Colours::white.withAlpha (light), centre.x - radius * 0.6f, centre.y - radius,
                                juce::Colours::black.withAlpha (dark), centre.x + radius * 0.6f, centre.y + radius,
                                false);
    g.setGradientFill (bevel);
    g.strokePath (circle (centre, radius), juce::PathStrokeType (width));
}

void shadows (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<float> centre, float skirtRadius, float unit)
{
    // Cast shadow, a little below the knob, then a tight contact shadow.
    const auto shadowShape = circle (centre.translated (0.0f, 9.0f * unit), skirtRadius * 1.01f);
    // The blur radius is at least 1 pixel: for the small knob, unit ≈ 0.093 and 9 units round to
    // 1, while 2 units round to 0 and are raised to 1.
    g.drawImageAt (softShape (shadowShape, juce::Colours::black.withAlpha (0.85f), area,
                              juce::jmax (1, juce::roundToInt (9.0f * unit))),
                   0, 0);
    g.drawImageAt (softShape (circle (centre.translated (0.0f, 2.0f * unit), skirtRadius), juce::Colours::black,
                              area, juce::jmax (1, juce::roundToInt (2.0f * unit))),
                   0, 0);
}

void skirt (juce::Graphics& g, juce::Point<float> centre, float skirtRadius, float capRadius, int ridges, float unit)
{
    // Skirt: dark steel with a knurled edge.
    juce::ColourGradient skirtFill (juce::Colour (0xff343438), centre.x, centre.y - skirtRadius, juce::Colour (0xff0c0c0d), centre.x,
                                    centre.y + skirtRadius, false);
    g.setGradientFill (skirtFill);
    g.fillPath (circle (centre, skirtRadius));

    // Ridges span from just outside the collar to the skirt edge. addPieSegment takes the inner
    // radius as a proportion of the outer one, so for the big knob (150 + 4) / 188 ≈ 0.82.
    const float ridgeInner = (capRadius + 4.0f * unit) / skirtRadius;
    // Each period is half raised ridge and half groove; the big knob's 120 ridges give 3° periods.
    const float step = 2.0f * pi / (float) ridges;
    for (int i = 0; i < ridges; ++i)
    {
        const float from = step * (float) i;
        // Light is sampled at the middle of the ridge half. Cubing it keeps bright ridges to the
        // side facing the light, with alpha from 0.01 to 0.21. Grooves range from 0.40 to 0.85.
        const float light = facing (from + step * 0.25f);
        juce::Path ridge, groove;
        ridge.addPieSegment (square (centre, skirtRadius), from, from + step * 0.5f, ridgeInner);
        groove.addPieSegment (square (centre, skirtRadius), from + step * 0.5f, from + step, ridgeInner);
        g.setColour (juce::Colours::white.withAlpha (0.01f + 0.20f * light * light * light));
        g.fillPath (ridge);
        g.setColour (juce::Colours::black.withAlpha (0.40f + 0.45f * (1.0f - light)));
        g.fillPath (groove);
    }
    // The stroke is centred 0.75 units inside the edge and is 1.5 units wide, so its outer edge
    // meets the skirt edge.
    strokeBevel (g, centre, skirtRadius - 0.75f * unit, 1.5f * unit, 0.45f, 0.6f);
}

void collar (juce::Graphics& g, juce::Point<float> centre, float capRadius, float unit)
{
    // Collar: the dark slot between skirt and cap.
    g.setColour (juce::Colours::black.withAlpha (0.92f));
    // The cap drawn next covers the middle of this disc, leaving a dark ring 4 units wide.
    g.fillPath (circle (centre, capRadius + 4.0f * unit));
    strokeBevel (g, centre, capRadius + 4.0f * unit, 1.0f * unit, 0.0f, 0.0f);
}

void cap (juce::Graphics& g, juce::Point<float> centre, float capRadius, int ridges, float unit)
{
    // Cap: black anodised, spun.
    juce::ColourGradient capFill (juce::Colour (0xff2c2c31), centre.x - capRadius * 0.7f, centre.y - capRadius * 0.7f,
                                  juce::Colour (0xff0b0b0d), centre.x + capRadius * 0.7f, centre.y + capRadius * 0.7f,
                                  false);
    g.setGradientFill (capFill);
    g.fillPath (circle (centre, capRadius));

    // Spun-metal sheen: two bright lobes across the light direction, built from
    // thin wedges since JUCE has no conic gradient.
    const int wedges = 720;
    // Each of the 720 wedges spans 0.5° plus 0.002 rad, so neighbouring wedges overlap slightly.
    for (int i = 0; i < wedges; ++i)
    {
        const float from = 2.0f * pi * (float) i / (float) wedges;
        // |cos|^10 peaks at lightAngle ± π/2 and falls off fast: 30° from a peak it is 0.866^10 ≈
        // 0.24.
        const float lobe = std::pow (std::abs (std::cos (from - lightAngle - pi * 0.5f)), 10.0f);
        juce::Path wedge;
        wedge.addPieSegment (square (centre, capRadius), from, from + 2.0f * pi / (float) wedges + 0.002f, 0.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f * lobe));
        g.fillPath (wedge);
    }

    // The fixed seed gives the same grain every run, and a different pattern for each ridge count.
    juce::Random grain (7100 + ridges);
    // Rings are spaced 1.25 units apart. Each gets a random shade from −1 to 1, which picks white
    // or black with alpha up to 0.05.
    for (float r = 1.5f * unit; r < capRadius - 1.0f; r += 1.25f * unit)
    {
        const float shade = grain.nextFloat() * 2.0f - 1.0f;
        g.setColour ((shade > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (shade) * 0.05f));
        g.strokePath (circle (centre, r), juce::PathStrokeType (0.8f * unit));
    }

    // A darker middle keeps the white labels over the cap readable.
    juce::ColourGradient middle (juce::Colours::black.withAlpha (0.55f), centre.x, centre.y,
                                 juce::Colours::black.withAlpha (0.0f), centre.x + capRadius * 0.75f, centre.y, true);
    // The final true makes the gradient radial, darkest at the centre and clear at 0.75 of the cap
    // radius.
    g.setGradientFill (middle);
    g.fillPath (circle (centre, capRadius));

    strokeBevel (g, centre, capRadius - 1.0f * unit, 2.0f * unit, 0.28f, 0.55f);
}

} // namespace

juce::Image KnobArt::body (juce::Rectangle<int> bodyBounds, juce::Rectangle<int> knobBounds, float skirtRadius,
                           float capRadius, int ridges)
{
    auto image = transparentImage (bodyBounds.getWidth(), bodyBounds.getHeight());
    // This moves the knob component's centre into the body image: a knob centred at (300, 400)
    // over a body at (100, 200) gives (200, 200).
    const auto centre = knobBounds.toFloat().getCentre() - bodyBounds.getPosition().toFloat();
    const float unit = skirtRadius / 188.0f; // details scale with the knob
    juce::Graphics g (image);

    shadows (g, image.getBounds(), centre, skirtRadius, unit);
    skirt (g, centre, skirtRadius, capRadius, ridges, unit);
    collar (g, centre, capRadius, unit);
    cap (g, centre, capRadius, ridges, unit);
    return image;
}

juce::Image KnobArt::dial (int width, int height, float innerRadius, float outerRadius, float thickness)
{
    auto image = transparentImage (width, height);
    const juce::Point<float> centre ((float) width * 0.5f, (float) height * 0.5f);
    juce::Path pointer;
    // The pointer runs from outerRadius to innerRadius above the centre, with fully rounded ends;
    // the big dial's is 32 pixels long and 9 pixels wide.
    pointer.addRoundedRectangle (centre.x - thickness * 0.5f, centre.y - outerRadius, thickness,
                                 outerRadius - innerRadius, thickness * 0.5f);

    juce::Graphics g (image);
    // The glow radius is 0.7 of the thickness but at least 1 pixel: 6 for the big dial and 2 for
    // the small one.
    g.drawImageAt (softShape (pointer, Palette::amber.withAlpha (0.9f), image.getBounds(),
                              juce::jmax (1, juce::roundToInt (thickness * 0.7f))),
                   0, 0);
    g.setColour (Palette::amber);
    g.fillPath (pointer);

    // A hot core line makes the pointer read as light, not paint.
    juce::Path core;
    // The core is at least 1 pixel wide and sits 0.3 of the thickness inside each end of the
    // pointer; on the big dial that is about 3.1 by 26.6 pixels.
    const float coreWidth = juce::jmax (1.0f, thickness * 0.34f);
    core.addRoundedRectangle (centre.x - coreWidth * 0.5f, centre.y - outerRadius + thickness * 0.3f, coreWidth,
                              outerRadius - innerRadius - thickness * 0.6f, coreWidth * 0.5f);
    g.setColour (juce::Colour (0xfffff4c8));
    g.fillPath (core);
    return image;
}

juce::Image KnobArt::bigBody()
{
    // A skirt radius of 188 makes unit exactly 1 for the big knob.
    return body (EditorPlacement::bigKnobBody(), EditorPlacement::mainKnob(), 188.0f, 150.0f, 120);
}

juce::Image KnobArt::smallBody()
{
    // The one rotary image serves both the input and output bodies, so its cap centre is taken
    // from the input knob and its body.
    return body (EditorPlacement::inputKnobBody(), EditorPlacement::inputKnob(), 17.5f, 12.5f, 24);
}

juce::Image KnobArt::bigDial()
{
    return dial (EditorPlacement::bigDialWidth, EditorPlacement::bigDialHeight, 112.0f, 144.0f, 9.0f);
}

juce::Image KnobArt::smallDial()
{
    return dial (EditorPlacement::smallDialSize, EditorPlacement::smallDialSize, 5.0f, 11.5f, 3.0f);
}

} // namespace artwork
