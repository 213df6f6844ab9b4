#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{

// The typefaces of the art, loaded from the font files of fixed Debian
// packages rather than looked up by family name, so a rerun on another machine
// cannot silently pick a different face. Throws std::runtime_error naming the
// missing file.
class ArtFonts
{
public:
    ArtFonts();

    // Bebas Neue Bold (fonts-bebas-neue): titles and button labels.
    juce::Font display (float height) const;
    // DejaVu Sans Bold (fonts-dejavu-core): small engraved texts.
    juce::Font plain (float height) const;
    // Noto Sans ExtraCondensed Black (fonts-noto-extra): the large knob's
    // title and value, as the editor draws them where "Impact" is missing.
    juce::Font knobLabel (float height) const;

private:
    juce::Typeface::Ptr displayFace, plainFace, knobLabelFace;
};

// The outline of a line of text whose centre of the cap height sits at
// `centre`, with `tracking` extra pixels between letters.
juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre,
                        float tracking = 0.0f);

} // namespace artwork
