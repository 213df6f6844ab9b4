#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The image button of the control surface: the five bottom buttons and the
// five preset-slot buttons. It paints its lit or unlit image stretched over its
// bounds and carries what the surface's click handlers need. Presses are the
// framework button's own; the surface sets onClick. The framework toggle state
// is not used: only `lit` decides what is shown. Message thread only.
class CustomButton : public juce::Button
{
public:
    // The images are embedded PNG data, decoded here once for this button
    // (data missing, of 4 bytes or fewer, or in no known format gives an
    // invalid image, which paints nothing). The parameter state must outlive
    // the button.
    CustomButton (juce::AudioProcessorValueTreeState& parameterState,
                  const void* litImageData, int litImageSize,
                  const void* unlitImageData, int unlitImageSize,
                  const juce::String& stateParameterId,
                  const juce::String& shortName,
                  const juce::String& parameterA,
                  const juce::String& parameterB);
    ~CustomButton() override;

    // Draws onImage while lit is 1, else offImage; highlight and press look the same.
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Unlit, repainted, and false written to the parameter stateParameterId;
    // an id that names no parameter ("ir state") takes the write nowhere.
    void turnOff();

    juce::String shortName; // "gain", "gate", "eq", "ir", "reverb", "p1" to "p5"
    juce::String parameterA; // first parameter id
    juce::String parameterB; // second parameter id (differs only on the eq button)
    juce::String currentParameter; // the id the button stands for now; parameterA when new
    juce::String stateParameterId; // bool parameter that turnOff() writes false
    int lit = 0; // 1 while the button is the selected one of its set
    juce::Image onImage;
    juce::Image offImage;
    juce::AudioProcessorValueTreeState& parameterState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomButton)
};
