#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace
{

// What a host shows of each parameter, seen through the built bundle: the
// texts of its values, whether it offers the parameter for automation (the
// host reads the VST3 kCanAutomate flag into isAutomatable), and its VST3 id,
// which stored automation refers to.
struct ShownParameter
{
    const char* name;
    juce::uint32 vst3Id; // as main's build before this change had it
    bool automatable;
    std::vector<std::pair<float, const char*>> texts; // normalised value, text
    float restoredValue; // normalised, from the stored session below
};

const std::vector<ShownParameter>& shownParameters()
{
    const std::vector<std::pair<float, const char*>> onOff = { { 0.0f, "Off" }, { 0.4f, "Off" }, { 1.0f, "On" } };
    const std::vector<std::pair<float, const char*>> wideGain = {
        { 0.0f, "-20.0 dB" },
        { 0.4125f, "-3.5 dB" },
        { 0.5f, "0.0 dB" },
        { 1.0f, "20.0 dB" }
    };
    const std::vector<std::pair<float, const char*>> toneGain = {
        { 0.0f, "-6.0 dB" },
        { 0.5f, "0.0 dB" },
        { 0.75f, "3.0 dB" },
        { 1.0f, "6.0 dB" }
    };
    const std::vector<std::pair<float, const char*>> ampGain = { { 0.0f, "1.0" }, { 0.5f, "5.5" }, { 1.0f, "10.0" } };

    static const std::vector<ShownParameter> table = {
        { "Input Gain", 1328099861u, true, wideGain, 0.412499994f },
        { "Output Gain", 1264491326u, true, wideGain, 0.605000019f },
        { "Presence", 870817019u, true, toneGain, 0.25f },
        { "Thickness", 1139930996u, true, toneGain, 0.600000024f },
        // As the knob: the single-precision product, truncated.
        { "Reverb", 1213131218u, true, { { 0.0f, "0%" }, { 0.37f, "37%" }, { 0.53f, "52%" }, { 1.0f, "100%" } }, 0.370000005f },
        { "Amp Gain", 594230363u, true, ampGain, 0.5f },
        { "Boost Amp Gain", 1673389532u, false, ampGain, 0.277777791f },
        { "Is Amp 1", 451753567u, true, onOff, 0.0f },
        { "Is Boost", 452738349u, false, onOff, 1.0f },
        { "Amp Smooth", 179543946u, false, onOff, 1.0f },
        // The cabinet as the editor's list names it.
        { "IR Selection", 412812117u, true, { { 0.0f, "Vexmire 1" }, { 0.2f, "Vexmire 4" }, { 1.0f, "Vexmire 16" } }, 0.200000003f },
        { "Custom IR Selection", 1552230308u, false, { { 0.0f, "1" }, { 0.49494949f, "50" }, { 1.0f, "100" } }, 0.49494949f },
        { "Model Index", 1528384882u, false, { { 0.0f, "0" }, { 0.12f, "12" }, { 1.0f, "100" } }, 0.119999997f },
        // Off where the gate is off: -100 and -99.9, whose float lies below -99.9.
        { "Noise Gate", 1313830417u, true, { { 0.0f, "Off" }, { 0.001f, "Off" }, { 0.002f, "-99.8 dB" }, { 0.2f, "-80.0 dB" }, { 1.0f, "0.0 dB" } }, 0.400000006f },
        { "P1 State", 1337643378u, false, onOff, 0.0f },
        { "P2 State", 77663411u, false, onOff, 1.0f },
        { "P3 State", 965167092u, false, onOff, 1.0f },
        { "P4 State", 1852670773u, false, onOff, 1.0f },
        { "P5 State", 592690806u, false, onOff, 1.0f },
        { "Gain State", 183060656u, false, onOff, 1.0f },
        { "Gate State", 629022972u, false, onOff, 1.0f },
        { "EQ State", 312259613u, false, onOff, 1.0f },
        { "IR Visibility", 1361447529u, false, onOff, 1.0f },
        { "Reverb State", 62823619u, false, onOff, 1.0f },
    };
    return table;
}

class Vst3HostViewTest : public HostedBundleTest
{
protected:
    void SetUp() override
    {
        HostedBundleTest::SetUp();
        if (HasFatalFailure())
            return;
        instance = createInstance (48000.0, 512);
        ASSERT_NE (instance, nullptr);
        // Ours in host order, then the wrapper's bypass.
        ASSERT_EQ (instance->getParameters().size(), (int) shownParameters().size() + 1);
    }

    juce::AudioProcessorParameter& parameter (size_t index) const { return *instance->getParameters()[(int) index]; }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3HostViewTest, valuesReadAsTheEditorShowsThemAndOnlySoundShapingOnesAreAutomatable)
{
    for (size_t index = 0; index < shownParameters().size(); ++index)
    {
        const auto& shown = shownParameters()[index];
        auto& hosted = parameter (index);
        SCOPED_TRACE (shown.name);
        EXPECT_EQ (hosted.getName (100), shown.name);
        EXPECT_EQ (hosted.isAutomatable(), shown.automatable);
        EXPECT_EQ (hosted.getLabel(), "") << "the unit is in the text";

        for (const auto& [value, text] : shown.texts)
        {
            SCOPED_TRACE (value);
            EXPECT_EQ (hosted.getText (value, 128), text);
            // Typed back in, the text names the same value.
            EXPECT_EQ (hosted.getText (hosted.getValueForText (text), 128), text);
        }
    }
}

TEST_F (Vst3HostViewTest, typedTextsSetTheValueTheyName)
{
    const struct
    {
        size_t index;
        const char* typed;
        const char* shown;
    } cases[] = {
        { 0, "-3.5", "-3.5 dB" },
        { 0, "\xe2\x88\x92"
             "3.5 dB",
          "-3.5 dB" }, // with a typographic minus
        { 4, "37", "37%" },
        { 10, "4", "Vexmire 4" },
        { 10, "Vexmire 12", "Vexmire 12" },
        { 13, "off", "Off" },
        { 13, "-42 dB", "-42.0 dB" },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.typed);
        auto& hosted = parameter (entry.index);
        EXPECT_EQ (hosted.getText (hosted.getValueForText (juce::CharPointer_UTF8 (entry.typed)), 128), entry.shown);
    }
}

// The session was saved by main's build before the host texts and the
// automation flags came (see fixtures/vst3-session-before-host-texts.md): its
// values come back into the same parameters, at the same normalised values.
TEST_F (Vst3HostViewTest, aSessionSavedBeforeLoadsIntoTheSameParameters)
{
    juce::MemoryBlock session;
    ASSERT_TRUE (juce::File (VEXMIRE_SOURCE_DIR "/tests/processor/fixtures/vst3-session-before-host-texts.bin")
                     .loadFileAsData (session));
    instance->setStateInformation (session.getData(), (int) session.getSize());

    for (size_t index = 0; index < shownParameters().size(); ++index)
    {
        const auto& shown = shownParameters()[index];
        SCOPED_TRACE (shown.name);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter (index));
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (shown.vst3Id));
        EXPECT_EQ (hosted->getName (100), shown.name);
        EXPECT_EQ (hosted->getValue(), shown.restoredValue);
    }
}

} // namespace
