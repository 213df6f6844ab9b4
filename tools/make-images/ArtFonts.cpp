/*
 * Loads three typefaces from fixed file paths when an ArtFonts is constructed, and throws
 * std::runtime_error if a file cannot be read, is empty or yields no typeface. The accessors then
 * hand out those faces at a requested height. textOutline turns one line of text into a path,
 * spreads the glyphs by a tracking amount and centres the result on its drawn ink.
 */
#include "ArtFonts.h"

#include <stdexcept>

namespace artwork
{

namespace
{
const char* const displayFontFile = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";
const char* const plainFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const knobLabelFontFile = "/usr/share/fonts/truetype/noto/NotoSans-ExtraCondensedBlack.ttf";

juce::Typeface::Ptr loadFace (const char* path)
{
    juce::MemoryBlock data;
    // An empty file is reported the same way as a missing one.
    if (! juce::File (path).loadFileAsData (data) || data.getSize() == 0)
        throw std::runtime_error (std::string ("font file missing: ") + path);

    auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (face == nullptr)
        throw std::runtime_error (std::string ("font file unreadable: ") + path);
    return face;
}
} // namespace

ArtFonts::ArtFonts()
    : displayFace (loadFace (displayFontFile)), plainFace (loadFace (plainFontFile)),
      knobLabelFace (loadFace (knobLabelFontFile))
{
}

juce::Font ArtFonts::display (float height) const
{
    return juce::Font (displayFace).withHeight (height);
}

juce::Font ArtFonts::plain (float height) const
{
    return juce::Font (plainFace).withHeight (height);
}

juce::Font ArtFonts::knobLabel (float height) const
{
    return juce::Font (knobLabelFace).withHeight (height);
}

juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // Tracking: shift every glyph right by its index times the extra spacing.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph (i).moveBy (tracking * (float) i, 0.0f);

    juce::Path outline;
    // The outline is built only after the glyphs have moved, so the ink bounds below include the
    // tracking. For example, with tracking 7 the seventh glyph has already shifted 42 px.
    glyphs.createPath (outline);

    // Centre on the ink, not on the advance widths: capitals-only texts then sit
    // optically centred in their plates.
    const auto ink = outline.getBounds();
    // The translation puts the centre of the ink's bounding box exactly on centre.
    outline.applyTransform (juce::AffineTransform::translation (centre.x - ink.getCentreX(),
                                                                centre.y - ink.getCentreY()));
    return outline;
}

} // namespace artwork
