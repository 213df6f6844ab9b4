#include "processor/EqAudioProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/SignalChainConstants.h"

namespace
{

enum class Kind
{
    floating,
    integer,
    boolean
};

// What a host shows for a value, as the editor shows it.
enum class Text
{
    decibels, // "-3.0 dB"
    plain, // "5.5": the amp's gain knob, which has no unit
    percent, // "37%"
    gate, // "Off" where the gate is off, else decibels
    cabinet, // "Vexmire 4": the factory cabinet's name in the editor's list
    standard // JUCE's own: ints as numbers, bools "On" and "Off"
};

// Whether a host offers the parameter for automation: only those that shape
// the sound. The others are stored with the state and drive nothing audible.
enum class Automation
{
    offered,
    hidden
};

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum;
    float maximum;
    float step; // floats only; ints step by 1
    float defaultValue; // bools: 0 or 1
    Text text;
    Automation automation;
};

// Host order: the index of a row is the parameter index a host sees, and the
// ids are the keys of the state tree and of every preset file.
constexpr ParameterRow parameterRows[ID::parameterCount] = {
    { ID::inputGain, "Input Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f, Text::decibels, Automation::offered },
    { ID::outputGain, "Output Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f, Text::decibels, Automation::offered },
    { ID::presence, "Presence", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f, Text::decibels, Automation::offered },
    { ID::thickness, "Thickness", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f, Text::decibels, Automation::offered },
    { ID::reverb, "Reverb", Kind::floating, 0.0f, 1.0f, 0.01f, 0.0f, Text::percent, Automation::offered },
    { ID::ampGain, "Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f, Text::plain, Automation::offered },
    { ID::boostGain, "Boost Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f, Text::plain, Automation::hidden },
    { ID::isAmp1, "Is Amp 1", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f, Text::standard, Automation::offered },
    { ID::isBoost, "Is Boost", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::ampSmooth, "Amp Smooth", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::irSelection, "IR Selection", Kind::integer, 0.0f, 15.0f, 0.0f, 0.0f, Text::cabinet, Automation::offered },
    { ID::customIrSelection, "Custom IR Selection", Kind::integer, 1.0f, 100.0f, 0.0f, 1.0f, Text::standard, Automation::hidden },
    { ID::modelId, "Model Index", Kind::integer, 0.0f, 100.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::noiseGate, "Noise Gate", Kind::floating, -100.0f, 0.0f, 0.1f, -80.0f, Text::gate, Automation::offered },
    { ID::p1State, "P1 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f, Text::standard, Automation::hidden },
    { ID::p2State, "P2 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::p3State, "P3 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::p4State, "P4 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::p5State, "P5 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::gainState, "Gain State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::gateState, "Gate State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::eqState, "EQ State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::irVisibility, "IR Visibility", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
    { ID::reverbState, "Reverb State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f, Text::standard, Automation::hidden },
};

juce::String fitted (const juce::String& text, int maximumLength)
{
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

// A number typed into a host: a leading "−" counts as a minus, units after it are ignored.
float typedNumber (const juce::String& text)
{
    return text.trim().replace (juce::CharPointer_UTF8 ("\xe2\x88\x92"), "-").getFloatValue();
}

juce::String decibelText (float value)
{
    return juce::String (value, 1) + " dB";
}

juce::AudioParameterFloatAttributes floatAttributes (Text text, float minimum)
{
    juce::AudioParameterFloatAttributes attributes;
    switch (text)
    {
        case Text::decibels:
            return attributes.withStringFromValueFunction ([] (float v, int length) { return fitted (decibelText (v), length); })
                .withValueFromStringFunction (typedNumber);
        case Text::plain:
            return attributes.withStringFromValueFunction ([] (float v, int length) { return fitted (juce::String (v, 1), length); })
                .withValueFromStringFunction (typedNumber);
        case Text::percent:
            // As the knob: the single-precision product, truncated.
            return attributes
                .withStringFromValueFunction ([] (float v, int length) { return fitted (juce::String ((int) (v * 100.0f)) + "%", length); })
                .withValueFromStringFunction ([] (const juce::String& text) { return typedNumber (text) / 100.0f; });
        case Text::gate:
            return attributes
                .withStringFromValueFunction ([] (float v, int length) {
                    return fitted ((double) v < SignalChainConstants::gateOffBelowDb ? juce::String ("Off") : decibelText (v), length);
                })
                .withValueFromStringFunction ([minimum] (const juce::String& text) {
                    return text.trim().equalsIgnoreCase ("off") ? minimum : typedNumber (text);
                });
        case Text::cabinet:
        case Text::standard:
            break;
    }
    return attributes;
}

// "ir selection" holds the factory cabinet's number less one.
juce::AudioParameterIntAttributes intAttributes (Text text)
{
    juce::AudioParameterIntAttributes attributes;
    if (text != Text::cabinet)
        return attributes;
    return attributes
        .withStringFromValueFunction ([] (int v, int length) { return fitted ("Vexmire " + juce::String (v + 1), length); })
        .withValueFromStringFunction ([] (const juce::String& text) { return text.trim().getTrailingIntValue() - 1; });
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    const juce::ParameterID parameterId { row.id, 0 };
    const bool automatable = row.automation == Automation::offered;

    switch (row.kind)
    {
        case Kind::floating:
            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, row.name, juce::NormalisableRange<float> (row.minimum, row.maximum, row.step),
                row.defaultValue, floatAttributes (row.text, row.minimum).withAutomatable (automatable));
        case Kind::integer:
            return std::make_unique<juce::AudioParameterInt> (parameterId, row.name, (int) row.minimum,
                                                              (int) row.maximum, (int) row.defaultValue,
                                                              intAttributes (row.text).withAutomatable (automatable));
        case Kind::boolean:
            break;
    }

    return std::make_unique<juce::AudioParameterBool> (parameterId, row.name, row.defaultValue != 0.0f,
                                                       juce::AudioParameterBoolAttributes().withAutomatable (automatable));
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout EqAudioProcessor::buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterRows)
        layout.add (makeParameter (row));

    return layout;
}
