#include "processor/EqAudioProcessor.h"

namespace
{

enum class Kind
{
    floating,
    integer,
    boolean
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
};

// Host order: the index of a row is the parameter index a host sees, and the
// ids are the keys of the state tree and of every preset file.
constexpr ParameterRow parameterRows[] = {
    { "input gain", "Input Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { "output gain", "Output Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { "presence", "Presence", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { "thickness", "Thickness", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { "reverb", "Reverb", Kind::floating, 0.0f, 1.0f, 0.01f, 0.0f },
    { "amp gain", "Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { "boost gain", "Boost Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { "is amp 1", "Is Amp 1", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f },
    { "is boost", "Is Boost", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "amp smooth", "Amp Smooth", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "ir selection", "IR Selection", Kind::integer, 0.0f, 15.0f, 0.0f, 0.0f },
    { "custom ir selection", "Custom IR Selection", Kind::integer, 1.0f, 100.0f, 0.0f, 1.0f },
    { "model id", "Model Index", Kind::integer, 0.0f, 100.0f, 0.0f, 0.0f },
    { "noise gate", "Noise Gate", Kind::floating, -100.0f, 0.0f, 0.1f, -80.0f },
    { "p1 state", "P1 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f },
    { "p2 state", "P2 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "p3 state", "P3 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "p4 state", "P4 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "p5 state", "P5 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "gain state", "Gain State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "gate state", "Gate State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "eq state", "EQ State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "ir visibility", "IR Visibility", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { "reverb state", "Reverb State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    const juce::ParameterID parameterId { row.id, 0 };

    switch (row.kind)
    {
        case Kind::floating:
            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, row.name, juce::NormalisableRange<float> (row.minimum, row.maximum, row.step),
                row.defaultValue);
        case Kind::integer:
            return std::make_unique<juce::AudioParameterInt> (parameterId, row.name, (int) row.minimum,
                                                              (int) row.maximum, (int) row.defaultValue);
        case Kind::boolean:
            break;
    }

    return std::make_unique<juce::AudioParameterBool> (parameterId, row.name, row.defaultValue != 0.0f);
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout EqAudioProcessor::buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterRows)
        layout.add (makeParameter (row));

    return layout;
}
