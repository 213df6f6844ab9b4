/*
 * Draws one button image, lit or unlit, at the size of the button's editor bounds. The plate is
 * placed at its editor centre moved into image coordinates, is checked to fit inside a 5 px
 * margin, and gets its label outline from the display font. drawLit paints an amber plate glowing
 * from inside, with a halo and a glowing label. drawUnlit paints a steel plate with a drop shadow
 * and an engraved label.
 */
#include "ButtonArt.h"

#include "ArtEffects.h"
#include "EditorPlacement.h"
#include "Palette.h"

#include <stdexcept>

namespace artwork
{

namespace
{
constexpr float cornerSize = 7.0f;
// The lit halo fades out within this many pixels of the plate.
constexpr int haloRadius = 3;
constexpr float labelHeight = 27.0f;
constexpr float labelTracking = 1.5f;

juce::Path roundedRect (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

// Lit: an amber plate that glows from inside, its label lit.
void drawLit (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<float> plate, const juce::Path& plateShape,
              const juce::Path& label)
{
    // Amber halo around the plate, then a plate that glows from inside.
    g.drawImageAt (softShape (roundedRect (plate.expanded (1.5f), cornerSize + 1.5f), Palette::amber.withAlpha (0.85f),
                              area, haloRadius),
                   0, 0);
    // The face darkens from top to bottom, with a mid stop at 0.45, so the plate looks lit from
    // above.
    juce::ColourGradient face (juce::Colour (0xff6b4300), plate.getX(), plate.getY(), juce::Colour (0xff2a1500),
                               plate.getX(), plate.getBottom(), false);
    face.addColour (0.45, juce::Colour (0xff4a2c00));
    g.setGradientFill (face);
    g.fillPath (plateShape);

    // A radial amber core, fading out toward the plate's right edge, brightens the middle of the
    // face.
    juce::ColourGradient core (Palette::amber.withAlpha (0.45f), plate.getCentreX(), plate.getCentreY(),
                               Palette::amber.withAlpha (0.0f), plate.getRight(), plate.getCentreY(), true);
    g.setGradientFill (core);
    g.fillPath (plateShape);

    g.setColour (Palette::amber);
    // The rim is inset by half its 1.5 px width, so the stroke stays inside the plate.
    g.strokePath (roundedRect (plate.reduced (0.75f), cornerSize - 0.75f), juce::PathStrokeType (1.5f));
    g.setColour (juce::Colour (0xfffff0b0).withAlpha (0.6f));
    // The highlight stops a corner's width short of each end, which keeps it on the straight part
    // of the top edge.
    g.drawHorizontalLine (juce::roundToInt (plate.getY() + 1.0f), plate.getX() + cornerSize,
                          plate.getRight() - cornerSize);

    // A 2 px amber blur of the label under its pale fill makes the letters glow.
    g.drawImageAt (softShape (label, Palette::amber, area, 2), 0, 0);
    g.setColour (juce::Colour (0xfffff3c4));
    g.fillPath (label);
}

// Unlit: a steel plate with its label engraved.
void drawUnlit (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<float> plate, const juce::Path& plateShape,
                const juce::Path& label)
{
    // The drop shadow is the plate blurred by 2 px and shifted 2 px down.
    g.drawImageAt (softShape (plateShape, juce::Colours::black.withAlpha (0.9f),
                              area, 2),
                   0, 2);
    juce::ColourGradient face (Palette::steelLight, plate.getX(), plate.getY(), Palette::steelDark, plate.getX(),
                               plate.getBottom(), false);
    face.addColour (0.5, Palette::steel);
    g.setGradientFill (face);
    g.fillPath (plateShape);

    g.setColour (juce::Colours::black);
    // The inset of 0.5 px keeps the 1 px outline inside the plate.
    g.strokePath (roundedRect (plate.reduced (0.5f), cornerSize - 0.5f), juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawHorizontalLine (juce::roundToInt (plate.getY() + 1.0f), plate.getX() + cornerSize,
                          plate.getRight() - cornerSize);

    // Engraved: a light lip below the dark letters.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillPath (label, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillPath (label, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setColour (Palette::engravingDim);
    g.fillPath (label);
}
} // namespace

juce::Image ButtonArt::draw (const ArtFonts& fonts, int index, bool lit)
{
    const auto& button = EditorPlacement::buttons()[(size_t) index];
    const auto bounds = EditorPlacement::buttonBounds (index);
    auto image = transparentImage (button.width, button.height);

    // plateCentre is in editor coordinates; subtracting the button's top-left corner turns it into
    // image coordinates.
    const auto centre = EditorPlacement::plateCentre (index) - bounds.getPosition().toFloat();
    const auto plate = juce::Rectangle<float> (plateWidth, plateHeight).withCentre (centre);
    // The 5 px margin holds the lit halo, which reaches 1.5 + 3 = 4.5 px beyond the plate. A plate
    // that comes closer to the edge stops the run with an error naming the button.
    if (! image.getBounds().toFloat().reduced (5.0f).contains (plate))
        throw std::runtime_error (std::string ("the plate does not fit into ") + button.litName);

    juce::Graphics g (image);
    const auto plateShape = roundedRect (plate, cornerSize);
    // The label is centred half a pixel below the plate's centre.
    const auto label = textOutline (fonts.display (labelHeight), button.label, plate.getCentre().translated (0.0f, 0.5f),
                                    labelTracking);

    if (lit)
        drawLit (g, image.getBounds(), plate, plateShape, label);
    else
        drawUnlit (g, image.getBounds(), plate, plateShape, label);
    return image;
}

} // namespace artwork
