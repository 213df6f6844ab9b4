/*
 * Builds a preview sheet with two copies of the editor window side by side, 20 pixels apart. Each
 * copy is composed from the drawn images at EditorPlacement's rectangles. paintEditor stacks
 * background, light lines, knob bodies, buttons, turned knobs, labels, meters and corner icons for
 * one EditorState. The left copy is at rest. The right copy has every button lit, the icons
 * hovered and the input level past 0 dB. images must hold every name used here.
 */
#include "PreviewSheet.h"

#include "ArtEffects.h"
#include "EditorPlacement.h"
#include "ImageCatalogue.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

namespace
{
using P = EditorPlacement;
constexpr int size = P::designSize;
constexpr int gap = 20;
constexpr float pi = juce::MathConstants<float>::pi;

// What one half of the sheet shows.
struct EditorState
{
    bool allLit;
    bool hovered;
    double mainKnobProportion, inputProportion, outputProportion;
    juce::String knobName, knobValue, inputText, outputText;
    float inputLevelDb, outputLevelDb;
};

const juce::Image& image (const std::map<juce::String, juce::Image>& images, const juce::String& name)
{
    // map::at throws std::out_of_range for a missing name, which Main catches as a std::exception.
    return images.at (name);
}

void drawAt (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    // The image is stretched to the area, so a rectangle whose rounding differs by a pixel from
    // the image size scales it slightly.
    g.drawImageWithin (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       juce::RectanglePlacement::stretchToFit);
}

// The knob's own paint: 40 fading glow rings, the solid arc, the turned dial.
void paintKnob (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::Image& dial, double proportion, float base)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (bounds.getPosition());
    const float w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
    // This uses the same 0.093 inset as EditorPlacement::glowRadius, so the arc matches that
    // radius.
    const float inset = 0.093f * w;
    const auto ring = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (inset, inset);
    // Angles run clockwise from 12 o'clock over a 270° sweep. Proportion 0 points to −135° and 1
    // to +135°, while 0.5 gives start + sweep = 0, pointing straight up.
    const float start = -3.0f * pi / 4.0f;
    const float sweep = (float) (proportion * 3.0 * juce::MathConstants<double>::pi / 2.0);

    for (int i = 0; i < 40; ++i)
    {
        // Ring i fades as 0.95·e^(−0.12i), from 0.95 down to about 0.009 at i = 39. Its inner
        // proportion rises above base by 0.012·e^(0.06i), from 0.012 to about 0.125.
        const float alpha = 0.95f * std::exp (-0.12f * (float) i);
        const float increment = 0.012f * std::exp (0.06f * (float) i);
        juce::Path segment;
        segment.addPieSegment (ring, start, start + sweep, base + increment);
        // This colour has a zero alpha byte, but withAlpha replaces the alpha, so only the RGB
        // matters here.
        g.setColour (juce::Colour (0xFFC600).withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
        g.fillPath (segment);
    }
    juce::Path arc;
    arc.addPieSegment (ring, start, start + sweep, base);
    g.setColour (juce::Colour (0xffffc600));
    g.fillPath (arc);

    // The dial is first scaled to the component's size, then rotated about its centre by the
    // pointer angle; its pointer starts at 12 o'clock.
    const auto transform = juce::AffineTransform::scale (w / (float) dial.getWidth(), h / (float) dial.getHeight())
                               .rotated (start + sweep, w * 0.5f, h * 0.5f);
    g.drawImageTransformed (dial, transform);
}

void paintMeter (juce::Graphics& g, juce::Rectangle<int> meter, juce::Rectangle<int> lamp, float levelDb)
{
    const auto area = meter.toFloat();
    g.setColour (juce::Colours::black);
    g.fillRect (area);
    // The bar maps −60 dB to empty and +6 dB to full, clamped to the meter: −18 dB fills 42/66 of
    // the height.
    const float bar = juce::jlimit (0.0f, area.getHeight(), area.getHeight() * (levelDb + 60.0f) / 66.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (area.withTop (area.getBottom() - bar));
    // The lamp turns red at 0 dB or above and is black otherwise.
    g.setColour (levelDb >= 0.0f ? juce::Colours::red : juce::Colours::black);
    g.fillRect (lamp);
}

void label (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
            juce::Justification justification)
{
    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Text is inset 5 pixels sideways and 1 vertically, and fitted to a single line.
    g.drawFittedText (text, area.reduced (5, 1), justification, 1);
}

void paintEditor (juce::Graphics& g, const ArtFonts& fonts, const std::map<juce::String, juce::Image>& images,
                  const EditorState& state)
{
    g.fillAll (juce::Colour (0xff323232));
    g.setColour (juce::Colours::white);
    drawAt (g, image (images, "VexmireBackground"), { 0, 0, size, size });
    drawAt (g, image (images, "Vexmirebglight"), { 0, 0, size, size });
    drawAt (g, image (images, "buttonbig"), P::bigKnobBody());
    drawAt (g, image (images, "rotary"), P::inputKnobBody());
    drawAt (g, image (images, "rotary"), P::outputKnobBody());

    for (int i = 0; i < (int) P::buttons().size(); ++i)
    {
        const auto& button = P::buttons()[(size_t) i];
        // Buttons 0 and 5, the first of each row, are lit even when allLit is false.
        const bool lit = state.allLit || i == 0 || i == 5;
        drawAt (g, image (images, lit ? button.litName : button.unlitName), P::buttonBounds (i));
    }

    paintKnob (g, P::mainKnob(), image (images, ImageCatalogue::bigDialName), state.mainKnobProportion, 0.96f);
    paintKnob (g, P::inputKnob(), image (images, ImageCatalogue::smallDialName), state.inputProportion, 0.9f);
    paintKnob (g, P::outputKnob(), image (images, ImageCatalogue::smallDialName), state.outputProportion, 0.9f);

    // The real labels use Impact, or the editor's stand-in for it, and the
    // default sans face in bold; these stand in.
    label (g, fonts.knobLabel (50.0f), state.knobName, P::knobNameLabel(), juce::Justification::centredBottom);
    label (g, fonts.knobLabel (28.0f), state.knobValue, P::knobValueLabel(), juce::Justification::centred);
    label (g, fonts.plain (12.0f), state.inputText, P::inputGainLabel(), juce::Justification::centred);
    label (g, fonts.plain (12.0f), state.outputText, P::outputGainLabel(), juce::Justification::centred);

    paintMeter (g, P::inputMeter(), P::inputClipLamp(), state.inputLevelDb);
    paintMeter (g, P::outputMeter(), P::outputClipLamp(), state.outputLevelDb);

    g.setColour (juce::Colours::white);
    drawAt (g, image (images, state.hovered ? "settingsgearhover" : "settingsgear"), P::settingsButton());
    drawAt (g, image (images, state.hovered ? "resizehover" : "resize"), P::resizeButton());
}
} // namespace

juce::Image PreviewSheet::draw (const ArtFonts& fonts, const std::map<juce::String, juce::Image>& images)
{
    // The sheet is 2 × 980 + 20 = 1980 pixels wide, and its pixels start cleared.
    juce::Image sheet (juce::Image::ARGB, size * 2 + gap, size, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5a5a));

    // The main knob sits at (5.5 − 1) / 9 = 0.5, so its dial points straight up.
    const EditorState opened { false, false, (5.5 - 1.0) / 9.0, 0.5, 0.5, "GAIN 1", "5.5", "0.0 dB", "0.0 dB",
                               -18.0f, -9.0f };
    const EditorState lit { true, true, 0.37, 0.8, 0.3, "REVERB", "37%", "12.0 dB", "-8.0 dB", 2.0f, 0.5f };

    paintEditor (g, fonts, images, opened);
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The right copy is shifted past the gap and clipped to one window, so it cannot paint
        // into the gap.
        g.setOrigin (size + gap, 0);
        g.reduceClipRegion (0, 0, size, size);
        paintEditor (g, fonts, images, lit);
    }
    return sheet;
}

} // namespace artwork
