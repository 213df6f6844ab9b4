/*
 * Lists every image the editor needs, with its name, required size and drawing function, and draws
 * them all. entries has fixed entries for the backgrounds, knob bodies, dials and icons, then
 * appends a lit and an unlit entry for each button. drawAll runs each function, checks the result
 * against its entry, and collects the images by name. Main writes these images out, and
 * PreviewSheet looks them up.
 */
#include "ImageCatalogue.h"

#include "BackgroundArt.h"
#include "ButtonArt.h"
#include "EditorPlacement.h"
#include "IconArt.h"
#include "KnobArt.h"
#include "LightLinesArt.h"

#include <stdexcept>

namespace artwork
{

std::vector<ImageCatalogue::Entry> ImageCatalogue::entries()
{
    using P = EditorPlacement;
    // Sizes come from EditorPlacement, so drawAll holds every art class to the placement the
    // editor uses.
    std::vector<Entry> all {
        { "VexmireBackground", P::designSize, P::designSize, [] (const ArtFonts& f) { return BackgroundArt::draw (f); } },
        { "Vexmirebglight", P::designSize, P::designSize, [] (const ArtFonts& f) { return LightLinesArt::draw (f); } },
        { "buttonbig", P::bigBodyWidth, P::bigBodyHeight, [] (const ArtFonts&) { return KnobArt::bigBody(); } },
        { "rotary", P::smallBodyWidth, P::smallBodyHeight, [] (const ArtFonts&) { return KnobArt::smallBody(); } },
        { bigDialName, P::bigDialWidth, P::bigDialHeight, [] (const ArtFonts&) { return KnobArt::bigDial(); } },
        { smallDialName, P::smallDialSize, P::smallDialSize, [] (const ArtFonts&) { return KnobArt::smallDial(); } },
        { "resize", P::resizeWidth, P::resizeHeight, [] (const ArtFonts&) { return IconArt::resize (false); } },
        { "resizehover", P::resizeWidth, P::resizeHeight, [] (const ArtFonts&) { return IconArt::resize (true); } },
        { "settingsgear", P::gearWidth, P::gearHeight, [] (const ArtFonts&) { return IconArt::settingsGear (false); } },
        { "settingsgearhover", P::gearWidth, P::gearHeight, [] (const ArtFonts&) { return IconArt::settingsGear (true); } },
    };

    // Buttons are appended in buttons() order with lit before unlit, so ten buttons add 20 entries
    // to the ten fixed ones.
    for (int i = 0; i < (int) P::buttons().size(); ++i)
    {
        const auto& button = P::buttons()[(size_t) i];
        all.push_back ({ button.litName, button.width, button.height,
                         [i] (const ArtFonts& f) { return ButtonArt::draw (f, i, true); } });
        all.push_back ({ button.unlitName, button.width, button.height,
                         [i] (const ArtFonts& f) { return ButtonArt::draw (f, i, false); } });
    }
    return all;
}

std::map<juce::String, juce::Image> ImageCatalogue::drawAll (const ArtFonts& fonts)
{
    std::map<juce::String, juce::Image> images;
    for (const auto& entry : entries())
    {
        auto image = entry.draw (fonts);
        // The alpha check ensures transparent areas keep their transparency through the PNG files.
        if (image.getWidth() != entry.width || image.getHeight() != entry.height || ! image.hasAlphaChannel())
            throw std::runtime_error ((entry.name + " was drawn at the wrong size or without alpha").toStdString());
        // A repeated name would replace the earlier image. The map is ordered by name, not by
        // catalogue order.
        images[entry.name] = image;
    }
    return images;
}

} // namespace artwork
