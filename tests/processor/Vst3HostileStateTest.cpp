#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "StateOnlyProcessor.h"
#include "tests/support/Vst3ComponentState.h"
#include "tests/support/HostChunks.h"

#include <cmath>
#include <memory>

namespace
{

using vexmire::test::getComponentState;
using vexmire::test::pluginChunkOf;
using vexmire::test::pluginStateTextOf;
using vexmire::test::setComponentState;

// The built bundle, hosted the way a VST3 host loads it, handed states that a
// careless or hostile host could hand it, through the component's own
// interface. A state refused leaves the instance with the state it had.
class Vst3HostileStateTest : public HostedBundleTest
{
protected:
    void SetUp() override
    {
        HostedBundleTest::SetUp();
        if (HasFatalFailure())
            return;
        juce::String error;
        instance = format->createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::String stateText() { return pluginStateTextOf (getComponentState (*instance)); }

    // The plug-in's chunk of the instance's current state, as text.
    juce::String chunkText()
    {
        const auto chunk = pluginChunkOf (getComponentState (*instance));
        return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
    }

    void restore (const juce::MemoryBlock& chunk) { setComponentState (*instance, chunk.getData(), chunk.getSize()); }

    void expectStillPlays()
    {
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int frame = 0; frame < 512; ++frame)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, frame, 0.25f * (float) std::sin (0.05 * frame));
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        for (int frame = 0; frame < 512; ++frame)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, frame))) << frame;
        instance->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3HostileStateTest, deeplyNestedStatesAreRefusedAndTheStateBeforeStays)
{
    instance->getParameters()[1]->setValueNotifyingHost (0.675f); // output gain 7 dB
    const auto before = stateText();
    const auto text = chunkText();
    const auto rootEnd = text.lastIndexOf ("</");

    // 1,000 levels JUCE's parser survives, 30,000 and 100,000 overflow its stack.
    for (const int depth : { 1000, 30000, 100000 })
    {
        SCOPED_TRACE (depth);
        restore (vexmire::test::packedStateText (text.substring (0, rootEnd) + juce::String::repeatedString ("<a>", depth)
                                                 + juce::String::repeatedString ("</a>", depth) + text.substring (rootEnd)));
        EXPECT_EQ (stateText(), before);
    }

    expectStillPlays();
}

TEST_F (Vst3HostileStateTest, aHundredMegabyteAttributeIsRefusedAndTheNextStateIsOfNormalSize)
{
    const auto before = getComponentState (*instance);
    const auto text = chunkText();
    ASSERT_TRUE (text.contains ("presetPath=\"\""));

    restore (vexmire::test::packedStateText (text.replace ("presetPath=\"\"", "presetPath=\"" + juce::String::repeatedString ("x", 100'000'000) + "\"")));

    const auto after = getComponentState (*instance);
    EXPECT_EQ (after.getSize(), before.getSize());
    EXPECT_LT (after.getSize(), 4096u);
    EXPECT_EQ (pluginStateTextOf (after), pluginStateTextOf (before));
}

// A state text whose every parameter holds a value off its default: for each
// parameter, the value at normalised `offDefault` (0.8 for one whose default
// lies in the lower half of its range, else 0.2; booleans flipped).
juce::String stateTextOffDefaults (const juce::String& text, float offDefault)
{
    const StateOnlyProcessor layout;
    auto xml = juce::parseXML (text);
    for (auto* parameter : layout.parameterState.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        auto* child = xml->getChildByAttribute ("id", ranged->paramID);
        const auto defaultValue = ranged->getDefaultValue();
        const auto normalised = ranged->getNumSteps() == 2 ? 1.0f - defaultValue
                                                           : (defaultValue < 0.5f ? offDefault : 1.0f - offDefault);
        const auto value = ranged->convertFrom0to1 (normalised);
        EXPECT_NE (value, ranged->convertFrom0to1 (defaultValue)) << ranged->paramID;
        child->setAttribute ("value", value);
    }
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

TEST_F (Vst3HostileStateTest, everyCutOfAStateLeavesTheWholeStateOrTheOneBeforeNeverTheDefaults)
{
    const auto text = chunkText();
    const auto reference = vexmire::test::packedStateText (stateTextOffDefaults (text, 0.8f));
    const auto other = vexmire::test::packedStateText (stateTextOffDefaults (text, 0.65f));

    // Both as the instance holds and saves them.
    restore (reference);
    const auto referenceState = stateText();
    restore (other);
    const auto otherState = stateText();
    ASSERT_NE (referenceState, otherState);

    int accepted = 0;
    for (size_t cut = 0; cut <= reference.getSize(); ++cut)
    {
        setComponentState (*instance, reference.getData(), cut);
        const auto state = stateText();
        if (state == referenceState)
        {
            ++accepted;
            restore (other);
            ASSERT_EQ (stateText(), otherState);
            continue;
        }
        ASSERT_EQ (state, otherState) << "cut at " << cut << " of " << reference.getSize();
    }

    // The whole chunk, and the whole text without the chunk's last zero byte.
    EXPECT_EQ (accepted, 2);
}

} // namespace
