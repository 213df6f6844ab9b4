#pragma once

#include "ArtFonts.h"

#include <functional>
#include <map>
#include <vector>

namespace artwork
{

// Every image resource of the editor: the file name (the embedded symbol is
// this name + "_png"), its required pixel size and how it is drawn.
class ImageCatalogue
{
public:
    struct Entry
    {
        juce::String name;
        int width, height;
        std::function<juce::Image (const ArtFonts&)> draw;
    };

    static std::vector<Entry> entries();

    // Draws every entry; throws std::runtime_error if any comes out at a size
    // other than its entry's.
    static std::map<juce::String, juce::Image> drawAll (const ArtFonts& fonts);

    // Resource names of the dials that the knobs turn.
    static constexpr const char* bigDialName = "buttonbigdial";
    static constexpr const char* smallDialName = "rotarydial";
};

} // namespace artwork
