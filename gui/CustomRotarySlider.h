#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class EqAudioProcessor;

namespace Gui
{
class PresetPanel;
}

// The rotary knob of the editor: the large knob and the input and output
// knobs. It paints an amber glow arc that grows with the value and, over it,
// its dial image turned to the value's angle. Its value handler does the job
// of the parameter it currently carries (parameterId): amp model selection,
// tone band gains, factory impulse-response selection and the texts of its
// labels. A slider attachment gives it range, step and value; the knob holds
// no parameter state itself. Message thread only.
class CustomRotarySlider : public juce::Slider
{
public:
    // dialImageData: the embedded PNG of the dial, decoded here for this knob.
    // valueLabel may be null (the small knobs). processor, its parameter state
    // and the labels must outlive the knob; presetPanel is kept, never used.
    CustomRotarySlider (const void* dialImageData, int dialImageSize,
                        EqAudioProcessor& processor,
                        juce::AudioProcessorValueTreeState& parameterState,
                        Gui::PresetPanel* presetPanel,
                        juce::Label* nameLabel,
                        juce::Label* valueLabel);
    ~CustomRotarySlider() override;

    void paint (juce::Graphics& g) override;
    // Runs on every change of the value, by drag or by the attachment.
    void valueChanged() override;
    // Within the circle of hitCircleRadius about the knob's centre, or
    // anywhere in its bounds while that radius is 0.
    bool hitTest (int x, int y) override;

    // The title and value texts that the large knob shows for a title such as
    // "GAIN 1\n", "REVERB\n" or "GATE\n".
    struct LabelTexts
    {
        juce::String name;
        juce::String value;
    };
    static LabelTexts makeLabelTexts (const juce::String& title, float x);

    // The glow: 40 rings drawn in order, each with its alpha and the amount its
    // inner circle proportion lies above the base.
    static constexpr int glowRingCount = 40;
    static const std::array<float, glowRingCount> glowAlphas;
    static const std::array<float, glowRingCount> glowIncrements;

    juce::String parameterId; // set by the owner; "" when new
    // While set, the value handler only writes the labels: the knob is being
    // attached to show a stored state, and the sound must not change.
    bool showOnly = false;
    juce::Image pointerImage;
    double startAngle = 0.0, endAngle = 0.0; // radians, 0 up, clockwise; set by paint()
    EqAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterState;
    juce::ComboBox* factoryIrBox;
    Gui::PresetPanel* presetPanel;
    juce::Label* nameLabel;
    juce::Label* valueLabel;
    // Pixels; set by the owner's layout. A round knob in a square leaves
    // corners of faceplate that must not turn it.
    float hitCircleRadius = 0.0f;

private:
    // Writes "amp gain" as writing value into its state tree entry would make
    // the parameter state write it: the parameter takes value when it differs.
    void setAmpGainAsItsTreeValueWould (float value);

    // The part of pointerImage that is not fully transparent, with a transparent
    // border, and where it lies in pointerImage. Turning only this part gives
    // the same pixels as turning the whole, mostly empty, dial at a fraction
    // of the cost.
    juce::Image dialInk;
    juce::Point<int> dialInkOrigin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomRotarySlider)
};
