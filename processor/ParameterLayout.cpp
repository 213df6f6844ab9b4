#include "processor/EqAudioProcessor.h"

#include "processor/ParameterIds.h"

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
constexpr ParameterRow parameterRows[ID::parameterCount] = {
    { ID::inputGain, "Input Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { ID::outputGain, "Output Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { ID::presence, "Presence", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { ID::thickness, "Thickness", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { ID::reverb, "Reverb", Kind::floating, 0.0f, 1.0f, 0.01f, 0.0f },
    { ID::ampGain, "Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { ID::boostGain, "Boost Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { ID::isAmp1, "Is Amp 1", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f },
    { ID::isBoost, "Is Boost", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::ampSmooth, "Amp Smooth", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::irSelection, "IR Selection", Kind::integer, 0.0f, 15.0f, 0.0f, 0.0f },
    { ID::customIrSelection, "Custom IR Selection", Kind::integer, 1.0f, 100.0f, 0.0f, 1.0f },
    { ID::modelId, "Model Index", Kind::integer, 0.0f, 100.0f, 0.0f, 0.0f },
    { ID::noiseGate, "Noise Gate", Kind::floating, -100.0f, 0.0f, 0.1f, -80.0f },
    { ID::p1State, "P1 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 1.0f },
    { ID::p2State, "P2 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::p3State, "P3 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::p4State, "P4 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::p5State, "P5 State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::gainState, "Gain State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::gateState, "Gate State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::eqState, "EQ State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::irVisibility, "IR Visibility", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
    { ID::reverbState, "Reverb State", Kind::boolean, 0.0f, 1.0f, 0.0f, 0.0f },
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
