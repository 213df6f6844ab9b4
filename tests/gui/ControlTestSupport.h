#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/EqAudioProcessor.h"
#include "tests/processor/StateOnlyProcessor.h"

#include <cstdlib>

// Shared by the tests of the editor's controls.
namespace ControlTest
{
// Paints a component into an image the size of its bounds, over transparent
// pixels, as the framework paints it into a window.
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

// Writes a render into the build folder for a person to look at.
inline void keepRender (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (VEXMIRE_GUI_RENDER_DIR).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline juce::Image decode (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Largest difference of the four channels (premultiplied, as images hold them).
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    const auto pa = a.getPixelARGB();
    const auto pb = b.getPixelARGB();
    return juce::jmax (std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()),
                       std::abs ((int) pa.getRed() - (int) pb.getRed()),
                       std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                       std::abs ((int) pa.getBlue() - (int) pb.getBlue()));
}

// True when the 3 × 3 pixels around (x, y) are all within tolerance of the
// centre: a place where resampling cannot change the colour much.
inline bool isFlatAround (const juce::Image& image, int x, int y, int tolerance)
{
    if (x < 1 || y < 1 || x >= image.getWidth() - 1 || y >= image.getHeight() - 1)
        return false;
    const auto centre = image.getPixelAt (x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (channelDistance (image.getPixelAt (x + dx, y + dy), centre) > tolerance)
                return false;
    return true;
}

// Owns the parameter tree of the real layout without the rest of a
// processor, for controls that need only the parameter state.
class ParameterHost : public StateOnlyProcessor
{
public:
    float value (const juce::String& id) { return parameterState.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
};
} // namespace ControlTest
