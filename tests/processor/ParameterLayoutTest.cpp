#include "ProcessorTestSupport.h"

#include <cmath>

namespace
{

enum class Kind
{
    floating,
    integer,
    boolean
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum;
    float maximum;
    float step;
    float defaultValue;
};

// The host order: host index = row index.
const ExpectedParameter expectedParameters[] = {
    { "input gain", "Input Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { "output gain", "Output Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f },
    { "presence", "Presence", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { "thickness", "Thickness", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f },
    { "reverb", "Reverb", Kind::floating, 0.0f, 1.0f, 0.01f, 0.0f },
    { "amp gain", "Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { "boost gain", "Boost Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f },
    { "is amp 1", "Is Amp 1", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
    { "is boost", "Is Boost", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "amp smooth", "Amp Smooth", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "ir selection", "IR Selection", Kind::integer, 0.0f, 15.0f, 1.0f, 0.0f },
    { "custom ir selection", "Custom IR Selection", Kind::integer, 1.0f, 100.0f, 1.0f, 1.0f },
    { "model id", "Model Index", Kind::integer, 0.0f, 100.0f, 1.0f, 0.0f },
    { "noise gate", "Noise Gate", Kind::floating, -100.0f, 0.0f, 0.1f, -80.0f },
    { "p1 state", "P1 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
    { "p2 state", "P2 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "p3 state", "P3 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "p4 state", "P4 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "p5 state", "P5 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "gain state", "Gain State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "gate state", "Gate State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "eq state", "EQ State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "ir visibility", "IR Visibility", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
    { "reverb state", "Reverb State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
};

bool hasKind (juce::AudioProcessorParameter* parameter, Kind kind)
{
    switch (kind)
    {
        case Kind::floating: return dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
        case Kind::integer: return dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;
        case Kind::boolean: return dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
    }
    return false;
}

using ParameterLayoutTest = ProcessorTest;

TEST_F (ParameterLayoutTest, hostSeesTheTwentyFourParametersInTableOrder)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_TRUE (hasKind (ranged, expected.kind));
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        EXPECT_FLOAT_EQ (range.interval, expected.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        // A default of 0 in a symmetric range comes back through the normalised
        // form within float rounding.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1.0e-5f);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue, 1.0e-5f);
    }
}

TEST_F (ParameterLayoutTest, irSelectionIsClampedAtFifteen)
{
    auto& irSelection = parameter ("ir selection");
    irSelection.setValueNotifyingHost (irSelection.convertTo0to1 (18.0f));

    EXPECT_FLOAT_EQ (irSelection.convertFrom0to1 (irSelection.getValue()), 15.0f);
    EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue ("ir selection")->load(), 15.0f);
}

TEST_F (ParameterLayoutTest, ampGainHasNineteenPositionsOneForEachCapture)
{
    auto& ampGain = parameter ("amp gain");

    juce::Array<float> positions;
    for (int tick = 0; tick <= 1000; ++tick)
        positions.addIfNotAlreadyThere (ampGain.convertFrom0to1 (ampGain.convertTo0to1 (1.0f + 9.0f * (float) tick / 1000.0f)));

    ASSERT_EQ (positions.size(), 19);
    for (int i = 0; i < positions.size(); ++i)
        EXPECT_FLOAT_EQ (positions[i], 1.0f + 0.5f * (float) i);
}

} // namespace
