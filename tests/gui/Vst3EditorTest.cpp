#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "X11Screen.h"
#include "processor/ParameterIds.h"
#include "tests/support/HostChunks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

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
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, VEXMIRE_VST3_BUNDLE);
        ASSERT_EQ (descriptions.size(), 1) << VEXMIRE_VST3_BUNDLE;

        description = *descriptions[0];
        instance = createPreparedInstance();
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance()
    {
        juce::String error;
        auto created = format.createInstanceFromDescription (description, 48000.0, blockSize, error);
        EXPECT_NE (created, nullptr) << error;
        if (created != nullptr)
            created->prepareToPlay (48000.0, blockSize);
        return created;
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
    std::unique_ptr<juce::XmlElement> pluginState() { return pluginState (*instance); }

    static std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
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
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Vst3EditorTest, reopenedEditorRestoresTheStoredButtonsItselfAndOutlivesNothing)
{
    processSomeBlocks (0.1f);

    // First editor: its timer restores gain and slot 1 and recalls that
    // slot's preset.
    openEditor();
    EXPECT_EQ (stateProperty (StateKey::presetName), "Planet Crusher");
    EXPECT_EQ (stateProperty (StateKey::lastPresetButton), "0");
    EXPECT_EQ (stateProperty (StateKey::lastBottomButton), "0");

    // The user picks slot 3 and switches the eq button to presence.
    clickAtDesign (p3X, slotY);
    clickAtDesign (eqX, bottomY);
    clickAtDesign (eqX, bottomY);
    EXPECT_EQ (stateProperty (StateKey::presetName), "Bloodshed");
    EXPECT_EQ (stateProperty (StateKey::lastPresetButton), "2");
    EXPECT_EQ (stateProperty (StateKey::lastBottomButton), "2");
    EXPECT_EQ (stateProperty (StateKey::currentMainKnobId), ID::presence);

    closeEditor();
    processSomeBlocks (1.0f);

    // Second editor: its control surface clicks the stored buttons when it is
    // built; first clicks on new buttons, so eq comes back as thickness.
    openEditor();
    EXPECT_EQ (stateProperty (StateKey::lastPresetButton), "2");
    EXPECT_EQ (stateProperty (StateKey::lastBottomButton), "2");
    EXPECT_EQ (stateProperty (StateKey::currentMainKnobId), ID::thickness);
    EXPECT_EQ (stateProperty (StateKey::presetVisibility), "0");

    // In a reopened plug-in editor the first repeat click on the lit slot
    // only re-arms; the next ones show and hide the preset strip.
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty (StateKey::presetVisibility), "0");
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty (StateKey::presetVisibility), "1");
    clickAtDesign (p3X, slotY);
    EXPECT_EQ (stateProperty (StateKey::presetVisibility), "0");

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
    EXPECT_EQ (stateProperty (StateKey::lastPresetButton), "0");
    EXPECT_EQ (stateProperty (StateKey::presetName), "Planet Crusher");
}

//==============================================================================
// Opening the plug-in window over a restored session.

class Vst3EditorOverRestoredStateTest : public Vst3EditorTest
{
protected:
    // A host chunk holding the plug-in's own state tree.
    static juce::MemoryBlock hostChunk (const juce::XmlElement& pluginTree)
    {
        juce::MemoryBlock component;
        juce::AudioProcessor::copyXmlToBinary (pluginTree, component);
        return vexmire::test::juceHostChunk (component);
    }

    // A state tree with every parameter off its default, a stored eq button
    // (whose knob maps the tone its own way) and "Planet Crusher" in slot 1,
    // while the current preset is still a new processor's "Inferno Wrath".
    std::unique_ptr<juce::XmlElement> sessionWithEveryParameterChanged()
    {
        auto tree = pluginState();
        if (tree == nullptr)
            return {};

        const std::pair<const char*, double> values[] = {
            { ID::inputGain, 3.5 },
            { ID::outputGain, -2.5 },
            { ID::presence, 2.4 },
            { ID::thickness, -1.8 },
            { ID::reverb, 0.35 },
            { ID::ampGain, 7.5 },
            { ID::boostGain, 4.0 },
            { ID::isAmp1, 0.0 },
            { ID::isBoost, 1.0 },
            { ID::ampSmooth, 1.0 },
            { ID::irSelection, 9.0 },
            { ID::customIrSelection, 3.0 },
            { ID::modelId, 5.0 },
            { ID::noiseGate, -55.0 },
            { ID::p1State, 0.0 },
            { ID::p2State, 1.0 },
            { ID::p3State, 1.0 },
            { ID::p4State, 1.0 },
            { ID::p5State, 1.0 },
            { ID::gainState, 1.0 },
            { ID::gateState, 1.0 },
            { ID::eqState, 1.0 },
            { ID::irVisibility, 1.0 },
            { ID::reverbState, 1.0 },
        };
        int changed = 0;
        for (auto* param : tree->getChildWithTagNameIterator ("PARAM"))
            for (const auto& [id, value] : values)
                if (param->getStringAttribute ("id") == id)
                {
                    param->setAttribute ("value", value);
                    ++changed;
                }
        EXPECT_EQ (changed, 24);

        tree->setAttribute (StateKey::lastIr, 10); // "ir selection" 9
        tree->setAttribute (StateKey::lastBottomButton, 2);
        tree->setAttribute (StateKey::currentMainKnobId, ID::thickness);
        tree->setAttribute (StateKey::lastPresetButton, 0);
        EXPECT_EQ (tree->getStringAttribute (StateKey::presetName), "Inferno Wrath");
        EXPECT_EQ (tree->getStringAttribute (StateKey::presetSlotNames[0]), "Planet Crusher");
        return tree;
    }

    // A new instance whose every parameter the host has moved off its
    // default, saved after the plug-in has followed.
    juce::MemoryBlock stateSavedAfterHostChanges()
    {
        auto source = createPreparedInstance();
        if (source == nullptr)
            return {};
        // The plug-in's 24; the wrapper's bypass after them stays off.
        // Centred ones, the gains among them, go up: both gains at -12 dB
        // from the first frame on would leave the session next to silent.
        const auto& parameters = source->getParameters();
        EXPECT_EQ (parameters.size(), pluginParameterCount + 1);
        for (int index = 0; index < pluginParameterCount; ++index)
            parameters[index]->setValueNotifyingHost (parameters[index]->getDefaultValue() <= 0.5f ? 0.8f : 0.2f);
        runMessageLoop (300);
        juce::MemoryBlock saved;
        source->getStateInformation (saved);
        source->releaseResources();
        return saved;
    }

    static constexpr int pluginParameterCount = 24;

    static std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* each : plugin.getParameters())
            values.push_back (each->getValue());
        return values;
    }

    // Two seconds of a plucked A2 through the plug-in, both channels one after the other.
    static std::vector<float> render (juce::AudioPluginInstance& plugin)
    {
        constexpr int blocks = 2 * 48000 / blockSize;
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            for (int frame = 0; frame < blockSize; ++frame)
            {
                const double time = (block * blockSize + frame) / 48000.0;
                double sample = 0.0;
                for (int harmonic = 1; harmonic <= 6; ++harmonic)
                    sample += std::exp (-time * (2.0 + harmonic)) / harmonic
                              * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * harmonic * time);
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, frame, (float) (0.4 * sample));
            }
            plugin.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
        }
        return output;
    }

    // Waits until the editor window shows the button at design area lit (amber
    // rather than grey): the editor has restored its stored buttons.
    bool waitUntilLit (juce::Rectangle<int> design, int timeoutMs = 10000)
    {
        const auto window = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        const juce::Rectangle<int> area ((int) (design.getX() * 0.75), (int) (design.getY() * 0.75),
                                         (int) (design.getWidth() * 0.75), (int) (design.getHeight() * 0.75));
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            runMessageLoop (50);
            const auto shot = screen.capture (window);
            if (! shot.isValid())
                continue;
            const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
            double redOverBlue = 0.0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    redOverBlue += pixels.getPixelColour (x, y).getRed() - pixels.getPixelColour (x, y).getBlue();
            if (redOverBlue / area.getWidth() / area.getHeight() > 40.0)
                return true;
        }
        return false;
    }
};

TEST_F (Vst3EditorOverRestoredStateTest, openingTheEditorChangesNoParameterAndNotTheSound)
{
    const auto crafted = sessionWithEveryParameterChanged();
    ASSERT_NE (crafted, nullptr);
    const struct
    {
        const char* session;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "every parameter off its default", hostChunk (*crafted) },
        { "saved after host changes", stateSavedAfterHostChanges() },
    };
    const juce::Rectangle<int> p1Design { 212, 184, 108, 69 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.session);
        ASSERT_GT (c.chunk.getSize(), 0u);

        // The same session in an instance that never has an editor and in
        // one whose window is opened, left open a while and closed, twice.
        auto withoutEditor = createPreparedInstance();
        ASSERT_NE (withoutEditor, nullptr);
        withoutEditor->setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        instance = createPreparedInstance();
        ASSERT_NE (instance, nullptr);
        instance->setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        const auto presetName = stateProperty (StateKey::presetName);

        // Opened, and opened again as a host does when the user reopens the window.
        for (int opening = 0; opening < 2; ++opening)
        {
            openEditor();
            ASSERT_TRUE (waitUntilLit (p1Design)) << "the editor never showed its stored slot";
            runMessageLoop (500);
            closeEditor();
        }

        EXPECT_EQ (parameterValues (*instance), parameterValues (*withoutEditor));
        EXPECT_EQ (stateProperty (StateKey::presetName), presetName);

        const auto reference = render (*withoutEditor);
        const auto opened = render (*instance);
        ASSERT_EQ (opened.size(), reference.size());
        float peak = 0.0f, largestDifference = 0.0f;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            peak = std::max (peak, std::abs (reference[i]));
            largestDifference = std::max (largestDifference, std::abs (opened[i] - reference[i]));
        }
        EXPECT_GT (peak, 0.01f) << "the session plays nothing";
        EXPECT_EQ (largestDifference, 0.0f) << "of a peak of " << peak;

        withoutEditor->releaseResources();
        instance->releaseResources();
    }
}

} // namespace
