/*
 * Loads the built VST3 bundle through JUCE's VST3 hosting and checks what a host sees of it. It
 * expects exactly one effect description with the plug-in's identity and stereo input and output.
 * An instance must list its parameters in a fixed order, followed by the wrapper's bypass. The
 * fixture's SetUp runs before each test and scans the bundle path into descriptions, and every
 * test asserts that there is exactly one description before using it. The state test saves the
 * state before handing over a crafted chunk and compares it afterwards, so a refused chunk must
 * leave the instance's state byte for byte as it was.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "tests/support/HostChunks.h"

#include <memory>

namespace
{

// The built bundle, hosted the way a VST3 host loads it.
class Vst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The failure message streams the path so a missing bundle is named. A fatal failure in
        // SetUp makes gtest skip the test body.
        ASSERT_TRUE (juce::File (VEXMIRE_VST3_BUNDLE).isDirectory()) << VEXMIRE_VST3_BUNDLE;
        format.findAllTypesForFile (descriptions, VEXMIRE_VST3_BUNDLE);
    }

    // Members are built in declaration order and destroyed in reverse, so the JUCE initialiser
    // exists before the format and outlives it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

TEST_F (Vst3HostTest, bundleDescribesOneEffectWithThePluginIdentity)
{
    // ASSERT rather than EXPECT, so descriptions[0] is never dereferenced when the scan found
    // nothing.
    ASSERT_EQ (descriptions.size(), 1);
    const auto& description = *descriptions[0];

    EXPECT_EQ (description.name, "Vexmire");
    EXPECT_EQ (description.manufacturerName, "Orvantic");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    // The category is matched with contains rather than equality, and the actual text is printed
    // on failure.
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Vst3HostTest, hostedInstanceReportsTheTwentyFourParametersByName)
{
    ASSERT_EQ (descriptions.size(), 1);

    juce::String error;
    // 48 kHz and 512 frames are the instance's initial rate and block size. On a null result,
    // error carries the reason, which is streamed below.
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const char* expectedNames[] = {
        "Input Gain",
        "Output Gain",
        "Presence",
        "Thickness",
        "Reverb",
        "Amp Gain",
        "Boost Amp Gain",
        "Is Amp 1",
        "Is Boost",
        "Amp Smooth",
        "IR Selection",
        "Custom IR Selection",
        "Model Index",
        "Noise Gate",
        "P1 State",
        "P2 State",
        "P3 State",
        "P4 State",
        "P5 State",
        "Gain State",
        "Gate State",
        "EQ State",
        "IR Visibility",
        "Reverb State",
    };

    // The plug-in's 24, then the bypass parameter that the VST3 wrapper adds.
    const auto& parameters = instance->getParameters();
    // 24 plug-in parameters plus the bypass gives 25, with the bypass at index 24.
    ASSERT_EQ (parameters.size(), 25);
    EXPECT_EQ (parameters[24]->getName (100), "Bypass");
    for (int index = 0; index < 24; ++index)
        EXPECT_EQ (parameters[index]->getName (100), expectedNames[index]) << "index " << index;

    EXPECT_EQ (instance->getName(), "Vexmire");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (Vst3HostTest, bundleRefusesAStateWhosePrivateDataLengthDoesNotFit)
{
    ASSERT_EQ (descriptions.size(), 1);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    // Index 1 is "Output Gain" in the order the previous test checks.
    auto* outputGain = instance->getParameters()[1];
    outputGain->setValueNotifyingHost (0.675f); // 7 dB
    juce::MemoryBlock before;
    // The state is taken after the change, so an equal state afterwards shows the crafted chunk
    // did not reset the instance to its defaults.
    instance->getStateInformation (before);

    // Minimised reproducer: half a saved state, then JUCE's private-data
    // trailer with a length far beyond the chunk. The host hands it to the
    // bundle's component as its state.
    juce::MemoryBlock crafted;
    // The fixture's size is pinned so a changed fixture fails here rather than surfacing as a
    // puzzling restore result.
    ASSERT_TRUE (juce::File (VEXMIRE_SOURCE_DIR "/tests/processor/fixtures/vst3-bogus-private-length.bin").loadFileAsData (crafted));
    ASSERT_EQ (crafted.getSize(), 697u);
    const auto packed = vexmire::test::juceHostChunk (crafted);

    instance->setStateInformation (packed.getData(), (int) packed.getSize());

    // EXPECT_FLOAT_EQ allows a few units in the last place, so the round trip through the host
    // need not be bit-exact.
    EXPECT_FLOAT_EQ (outputGain->getValue(), 0.675f);
    juce::MemoryBlock after;
    instance->getStateInformation (after);
    // MemoryBlock equality compares the stored bytes.
    EXPECT_EQ (after, before);

    // And it still plays.
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}

} // namespace
