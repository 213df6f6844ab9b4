#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "X11Screen.h"

#include <cmath>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// The built VST3 bundle hosted by JUCE's VST3 host, with its editor opened,
// closed and opened again over one plug-in instance, as a host does when the
// user closes and reopens the plug-in window. The plug-in's code is its own
// copy inside the bundle, so the test sees it only as a host does: through its
// state, its parameters and its window, which it clicks through the X server.
class Vst3EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "needs an X display (run under xvfb-run)";
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, VEXMIRE_VST3_BUNDLE);
        ASSERT_EQ (descriptions.size(), 1) << VEXMIRE_VST3_BUNDLE;

        juce::String error;
        instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, blockSize);
    }

    void TearDown() override
    {
        editor.reset();
        runMessageLoop (50);
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    static void runMessageLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        runMessageLoop (1000);
        ASSERT_EQ (editor->getWidth(), 735);
    }

    void closeEditor()
    {
        editor.reset();
        runMessageLoop (200);
    }

    // A user's click on the plug-in's window, at a point of its 980-unit
    // design (the editor opens at scale 0.75).
    void clickAtDesign (float x, float y)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        const auto window = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        screen.click (window, { juce::roundToInt (x * 0.75f), juce::roundToInt (y * 0.75f) });
        runMessageLoop (300);
    }

    void processSomeBlocks (float peak)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 10; ++block)
        {
            for (int frame = 0; frame < blockSize; ++frame)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, frame, peak * (float) std::sin (0.03 * (block * blockSize + frame)));
            instance->processBlock (buffer, midi);
        }
    }

    // The plug-in's own state tree, out of the host's VST3 state.
    std::unique_ptr<juce::XmlElement> pluginState()
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return {};
        juce::MemoryBlock component;
        if (! component.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText()))
            return {};
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    juce::String stateProperty (const char* name)
    {
        const auto state = pluginState();
        return state != nullptr ? state->getStringAttribute (name, "(absent)") : "(no state)";
    }

    static constexpr int blockSize = 512;

    // Button centres in design units.
    static constexpr float p1X = 266.0f, p3X = 490.0f, slotY = 217.0f;
    static constexpr float eqX = 490.5f, bottomY = 778.0f;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    X11Screen screen;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Vst3EditorTest, reopenedEditorRestoresTheStoredButtonsItselfAndOutlivesNothing)
{
    processSomeBlocks (0.1f);

    // First editor: its timer restores gain and slot 1 and recalls that
    // slot's preset.
    openEditor();
    EXPECT_EQ (stateProperty ("presetName"), "Planet Crusher");
    EXPECT_EQ (stateProperty ("lastPresetButton"), "0");
    EXPECT_EQ (stateProperty ("lastBottomButton"), "0");

    // The user picks slot 3 and switches the eq button to presence.
    clickAtDesign (p3X, slotY);
    clickAtDesign (eqX, bottomY);
    clickAtDesign (eqX, bottomY);
    EXPECT_EQ (stateProperty ("presetName"), "Bloodshed");
    EXPECT_EQ (stateProperty ("lastPresetButton"), "2");
    EXPECT_EQ (stateProperty ("lastBottomButton"), "2");
    EXPECT_EQ (stateProperty ("currentMainKnobID"), "presence");

    closeEditor();
    processSomeBlocks (1.0f);

    // Second editor: its control surface clicks the stored buttons when it is
    // built; first clicks on new buttons, so eq comes back as thickness.
    openEditor();
    EXPECT_EQ (stateProperty ("lastPresetButton"), "2");
    EXPECT_EQ (stateProperty ("lastBottomButton"), "2");
    EXPECT_EQ (stateProperty ("currentMainKnobID"), "thickness");
    EXPECT_EQ (stateProperty ("presetVisibility"), "0");

    // In a reopened plug-in editor the first repeat click on the lit slot
    // only re-arms; the next ones show and hide the preset strip.
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty ("presetVisibility"), "0");
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty ("presetVisibility"), "1");
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty ("presetVisibility"), "0");

    closeEditor();

    // With no editor open, audio, a restored state (which reselects an
    // impulse response with a notification) and the level updates must reach
    // no part of a closed editor.
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
    processSomeBlocks (1.0f);
    runMessageLoop (300);

    // And a third editor still works over the same processor.
    openEditor();
    clickAtDesign (p1X, slotY);
    EXPECT_EQ (stateProperty ("lastPresetButton"), "0");
    EXPECT_EQ (stateProperty ("presetName"), "Planet Crusher");
}

} // namespace
