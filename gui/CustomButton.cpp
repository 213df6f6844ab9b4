#include "gui/CustomButton.h"

namespace
{
// A PNG is far longer than this; shorter data cannot hold an image.
constexpr int shortestImageData = 5;

juce::Image decodeImage (const void* data, int size)
{
    if (data == nullptr || size < shortestImageData)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
} // namespace

CustomButton::CustomButton (juce::AudioProcessorValueTreeState& state,
                            const void* litImageData, int litImageSize,
                            const void* unlitImageData, int unlitImageSize,
                            const juce::String& stateParameter,
                            const juce::String& name,
                            const juce::String& firstParameter,
                            const juce::String& secondParameter)
    : juce::Button ("button"),
      shortName (name),
      parameterA (firstParameter),
      parameterB (secondParameter),
      currentParameter (firstParameter),
      stateParameterId (stateParameter),
      onImage (decodeImage (litImageData, litImageSize)),
      offImage (decodeImage (unlitImageData, unlitImageSize)),
      parameterState (state)
{
    // A button that a click left with the keyboard focus would fire again at
    // the next Return, swapping the amplifiers or the strip behind the user's back.
    setWantsKeyboardFocus (false);
}

CustomButton::~CustomButton() = default;

void CustomButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& image = lit == 1 ? onImage : offImage;
    if (! image.isValid())
        return;

    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void CustomButton::turnOff()
{
    lit = 0;
    repaint();
    parameterState.getParameterAsValue (stateParameterId).setValue (false);
}
