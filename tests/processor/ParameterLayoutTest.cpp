/*
 * Checks the parameter layout the host sees: a table lists the expected parameters in host order,
 * and one test walks it, checking each parameter's class, id, name, flags, range and default. Two
 * further tests cover a value set above its range and the positions a stepped range allows.
 */
#include "ProcessorTestSupport.h"

#include <cmath>

namespace
{

// Each kind stands for one JUCE parameter class, checked by hasKind.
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
    bool automatable; // only what shapes the sound
};

// The host order: host index = row index.
const ExpectedParameter expectedParameters[] = {
    { "input gain", "Input Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f, true },
    { "output gain", "Output Gain", Kind::floating, -20.0f, 20.0f, 0.1f, 0.0f, true },
    { "presence", "Presence", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f, true },
    { "thickness", "Thickness", Kind::floating, -6.0f, 6.0f, 0.1f, 0.0f, true },
    { "reverb", "Reverb", Kind::floating, 0.0f, 1.0f, 0.01f, 0.0f, true },
    { "amp gain", "Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f, true },
    { "boost gain", "Boost Amp Gain", Kind::floating, 1.0f, 10.0f, 0.5f, 1.0f, false },
    { "is amp 1", "Is Amp 1", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, true },
    { "is boost", "Is Boost", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "amp smooth", "Amp Smooth", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "ir selection", "IR Selection", Kind::integer, 0.0f, 15.0f, 1.0f, 0.0f, true },
    { "custom ir selection", "Custom IR Selection", Kind::integer, 1.0f, 100.0f, 1.0f, 1.0f, false },
    { "model id", "Model Index", Kind::integer, 0.0f, 100.0f, 1.0f, 0.0f, false },
    { "noise gate", "Noise Gate", Kind::floating, -100.0f, 0.0f, 0.1f, -80.0f, true },
    { "p1 state", "P1 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, false },
    { "p2 state", "P2 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "p3 state", "P3 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "p4 state", "P4 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "p5 state", "P5 State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "gain state", "Gain State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "gate state", "Gate State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "eq state", "EQ State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "ir visibility", "IR Visibility", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
    { "reverb state", "Reverb State", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f, false },
};

// Tells the kind by a dynamic_cast to the matching class; the return after the switch is reached
// only for a value outside the enum.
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
    // The table's length fixes the count at twenty-four, so a parameter added or removed fails
    // here first.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        // Every parameter has version hint 0.
        EXPECT_EQ (ranged->getVersionHint(), 0);
        // A limit of 100 characters keeps the full name, so it is compared untruncated.
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_TRUE (hasKind (ranged, expected.kind));
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_EQ (ranged->isAutomatable(), expected.automatable);
        EXPECT_FALSE (ranged->isMetaParameter());
        // Every parameter uses the generic category, never a meter or a gain category.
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
        // On a fresh processor the current value still equals the default.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue, 1.0e-5f);
    }
}

TEST_F (ParameterLayoutTest, irSelectionIsClampedAtFifteen)
{
    auto& irSelection = parameter ("ir selection");
    // 18 lies above the maximum of 15, so its normalised form is clamped to 1, which maps back to
    // 15.
    irSelection.setValueNotifyingHost (irSelection.convertTo0to1 (18.0f));

    EXPECT_FLOAT_EQ (irSelection.convertFrom0to1 (irSelection.getValue()), 15.0f);
    // The raw value read through the parameter state agrees with the parameter's own value.
    EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue ("ir selection")->load(), 15.0f);
}

TEST_F (ParameterLayoutTest, ampGainHasNineteenPositionsOneForEachCapture)
{
    auto& ampGain = parameter ("amp gain");

    juce::Array<float> positions;
    // Sweeps 1001 evenly spaced values from 1 to 10; each snaps to the 0.5 interval, for example
    // 1.243 becomes 1.0 and 5.5 stays 5.5.
    for (int tick = 0; tick <= 1000; ++tick)
        positions.addIfNotAlreadyThere (ampGain.convertFrom0to1 (ampGain.convertTo0to1 (1.0f + 9.0f * (float) tick / 1000.0f)));

    // (10 - 1) / 0.5 + 1 gives 19 distinct positions, kept in ascending order because the sweep
    // ascends and addIfNotAlreadyThere keeps first appearances.
    ASSERT_EQ (positions.size(), 19);
    for (int i = 0; i < positions.size(); ++i)
        EXPECT_FLOAT_EQ (positions[i], 1.0f + 0.5f * (float) i);
}

} // namespace
