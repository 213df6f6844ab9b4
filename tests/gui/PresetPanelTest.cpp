#include "SurfaceTestSupport.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <array>
#include <cmath>
#include <map>

namespace
{

class PresetStrip : public SurfaceTest
{
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        openSurface();
    }

    Gui::PresetPanel& strip() { return surface->presetPanel; }

    // A user's choice in a list: the item is selected and the list notifies
    // asynchronously, as after a pick from its popup.
    void choose (juce::ComboBox& box, const juce::String& name)
    {
        for (int index = 0; index < box.getNumItems(); ++index)
            if (box.getItemText (index) == name)
                box.setSelectedItemIndex (index, juce::sendNotificationAsync);
        runPollsAndPendingMessages();
    }

    juce::String current() { return processor->presetManager->currentPresetName(); }

    juce::StringArray items (juce::ComboBox& box)
    {
        juce::StringArray names;
        for (int index = 0; index < box.getNumItems(); ++index)
            names.add (box.getItemText (index));
        return names;
    }

    int userPresetFileCount()
    {
        int count = 0;
        for (const auto& file : Service::presetDirectory.findChildFiles (juce::File::findFiles, false, "*"))
            if (! Service::factoryPresetNames.contains (file.getFileNameWithoutExtension()))
                ++count;
        return count;
    }
};

TEST_F (PresetStrip, aNewStripShowsTheCurrentPresetWithoutApplyingIt)
{
    EXPECT_EQ (strip().factoryPresetBox.getNumItems(), 18);
    EXPECT_EQ (strip().customPresetBox.getNumItems(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getText(), "Inferno Wrath");
    EXPECT_EQ (strip().customPresetBox.getTextWhenNothingSelected(), "Custom presets");

    runPollsAndPendingMessages();
    EXPECT_FALSE (processor->fadeInRequested.load());
    EXPECT_EQ (processor->presetSlotNames[0], "Planet Crusher");
    EXPECT_FALSE (ProcessorInternals::irEnabled (*processor).load());
}

TEST_F (PresetStrip, aChosenPresetIsAppliedAndTheSoundFollowsIt)
{
    choose (strip().factoryPresetBox, "Lushness");

    EXPECT_EQ (current(), "Lushness");
    EXPECT_TRUE (processor->fadeInRequested.load());
    EXPECT_EQ (processor->presetSlotNames[0], "Lushness") << "before any slot button, slot 1 takes the name";
    EXPECT_EQ (stateProperty (StateKey::currentMainKnobId), ID::ampGain);

    // Lushness: amp 1 at gain 3.0, thickness -2.2, presence 3.0, factory impulse response 15.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 4);
    EXPECT_FLOAT_EQ (processor->toneBandGains[0].load(), -2.2f);
    EXPECT_FLOAT_EQ (processor->toneBandGains[1].load(), -4.4f);
    EXPECT_FLOAT_EQ (processor->toneBandGains[2].load(), 6.0f);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 15);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->factoryImpulseResponses[14]);
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);

    // Choosing the item that is already selected does nothing.
    processor->fadeInRequested = false;
    choose (strip().factoryPresetBox, "Lushness");
    EXPECT_FALSE (processor->fadeInRequested.load());

    // The large knob's labels name the preset (Eternal Abyss keeps impulse
    // response 15, so no list change retitles the knob afterwards).
    surface->knobValueLabel.setText ("5.0", juce::dontSendNotification);
    choose (strip().factoryPresetBox, "Eternal Abyss");
    EXPECT_EQ (surface->knobNameLabel.getText(), "Eternal Abyss");
    EXPECT_EQ (surface->knobValueLabel.getText(), "");
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 1);
}

TEST_F (PresetStrip, turningTheToneKnobAfterAPresetMovesOnFromThePresetsBands)
{
    processor->bottomButtonRestorePending = false;
    processor->presetButtonRestorePending = false;
    // Lushness: thickness -2.2, presence 3.0.
    choose (strip().factoryPresetBox, "Lushness");
    const auto band = [this] (int index) { return processor->toneBandGains[(size_t) index].load(); };

    // The first EQ click gives the large knob "thickness", the second "presence".
    const struct
    {
        const char* parameterId;
        int bandIndex;
        float bandBefore;
    } knobs[] = { { ID::thickness, 1, -4.4f }, { ID::presence, 2, 6.0f } };
    for (const auto& entry : knobs)
    {
        SCOPED_TRACE (entry.parameterId);
        click (surface->eqButton);
        auto& knob = surface->mainKnob;
        ASSERT_EQ (knob.parameterId, entry.parameterId);
        // Taking the tone over changes nothing yet.
        EXPECT_FLOAT_EQ (band (entry.bandIndex), entry.bandBefore);

        // One step of the knob is one step's share of the band: 2 dB per dB.
        const auto step = knob.getInterval();
        knob.setValue (knob.getValue() + step, juce::sendNotificationSync);
        EXPECT_NEAR (band (entry.bandIndex) - entry.bandBefore, 2.0 * step, 1.0e-5);
    }
}

TEST_F (PresetStrip, aPresetOfTheCustomListClearsTheFactoryList)
{
    // A user preset that last touched the custom impulse-response list.
    processor->parameterState.state.setProperty (StateKey::lastTouchedDropdown, false, nullptr);
    writeUserPreset ("Mine");
    strip().loadPresetList (true, juce::dontSendNotification);
    strip().presetTargetSlot = 4;

    choose (strip().customPresetBox, "Mine");
    EXPECT_EQ (current(), "Mine");
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    EXPECT_EQ (processor->presetSlotNames[3], "Mine");
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->customIrBox);

    choose (strip().factoryPresetBox, "Arise");
    EXPECT_EQ (strip().customPresetBox.getSelectedId(), 0);
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);
}

TEST_F (PresetStrip, stepsWrapAroundTheWholeList)
{
    struct StepCase
    {
        const char* from;
        bool next;
        const char* to;
    };

    const auto step = [this] (const StepCase& c) {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " >" : " <"));
        processor->presetManager->applyPresetFile (c.from);
        strip().loadPresetList (false, juce::dontSendNotification);
        processor->fadeInRequested = false;

        click (c.next ? strip().nextButton : strip().previousButton);

        EXPECT_EQ (current(), c.to);
        const bool toUserPreset = ! Service::factoryPresetNames.contains (c.to);
        auto& shown = toUserPreset ? strip().customPresetBox : strip().factoryPresetBox;
        auto& other = toUserPreset ? strip().factoryPresetBox : strip().customPresetBox;
        EXPECT_EQ (shown.getText(), c.to);
        EXPECT_EQ (other.getSelectedId(), 0);
        // The list's change applies the same preset again, with the fade-in.
        EXPECT_TRUE (processor->fadeInRequested.load());
        EXPECT_EQ (processor->presetSlotNames[0], c.to);
    };

    // Only the factory presets.
    for (const auto& c : { StepCase { "Planet Crusher", false, "Inferno Wrath" },
                           StepCase { "Inferno Wrath", true, "Planet Crusher" },
                           StepCase { "Hellbound", true, "Bloodshed" } })
        step (c);

    // Two user presets, listed newest first after the factory ones.
    writeUserPreset ("Older");
    waitForNextCreationTime();
    writeUserPreset ("Newer");

    for (const auto& c : { StepCase { "Planet Crusher", false, "Older" },
                           StepCase { "Older", true, "Planet Crusher" },
                           StepCase { "Inferno Wrath", true, "Newer" },
                           StepCase { "Newer", false, "Inferno Wrath" },
                           StepCase { "Newer", true, "Older" } })
        step (c);
}

TEST_F (PresetStrip, deleteRemovesTheCurrentPresetsFileAndClearsBothLists)
{
    writeUserPreset ("Doomed");
    strip().loadPresetList (false, juce::dontSendNotification);
    ASSERT_EQ (strip().customPresetBox.getText(), "Doomed");
    const auto gainBefore = parameterValue (ID::ampGain);

    click (strip().deleteButton);
    EXPECT_FALSE (presetFile ("Doomed").exists());
    EXPECT_EQ (strip().customPresetBox.getNumItems(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    EXPECT_EQ (strip().customPresetBox.getSelectedId(), 0);
    EXPECT_EQ (current(), "");
    EXPECT_EQ (parameterValue (ID::ampGain), gainBefore) << "the state stays";

    // A deleted factory preset keeps its item; choosing it changes nothing.
    choose (strip().factoryPresetBox, "Arise");
    click (strip().deleteButton);
    EXPECT_FALSE (presetFile ("Arise").exists());
    EXPECT_TRUE (items (strip().factoryPresetBox).contains ("Arise"));
    setParameter (ID::ampGain, 2.0f);
    choose (strip().factoryPresetBox, "Arise");
    EXPECT_EQ (parameterValue (ID::ampGain), 2.0f);
    EXPECT_EQ (surface->knobNameLabel.getText(), "Arise");

    // Deleting with no current preset deletes nothing and still clears the lists.
    processor->presetManager->removePresetFile (current());
    click (strip().deleteButton);
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getNumItems(), 18);
}

TEST_F (PresetStrip, aSavedPresetLandsInThePresetFolderAndIsAppliedAtOnce)
{
    choose (strip().factoryPresetBox, "Hellbound");
    processor->presetSlotNames[4] = "Fifth";
    processor->mainKnobParameterId = ID::presence;
    processor->selectedButtonName = "eq";
    processor->fadeInRequested = false;
    setParameter (ID::reverb, 0.25f);

    // Chosen in another folder: only its name counts.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Riff.preset");
    strip().saveChosenPreset (elsewhere);
    runPollsAndPendingMessages();

    EXPECT_FALSE (elsewhere.exists());
    ASSERT_TRUE (presetFile ("My Riff").existsAsFile());
    EXPECT_EQ (items (strip().customPresetBox), juce::StringArray ("My Riff"));
    EXPECT_EQ (strip().customPresetBox.getText(), "My Riff");
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    EXPECT_EQ (current(), "My Riff");
    EXPECT_TRUE (processor->fadeInRequested.load());
    EXPECT_EQ (surface->knobNameLabel.getText(), "My Riff");
    EXPECT_EQ (processor->presetSlotNames[0], "My Riff");

    const auto saved = juce::parseXML (presetFile ("My Riff"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute (StateKey::presetName), "My Riff");
    EXPECT_EQ (saved->getStringAttribute (StateKey::currentMainKnobId), ID::presence);
    EXPECT_EQ (saved->getStringAttribute (StateKey::savedButton), "eq");
    EXPECT_EQ (saved->getIntAttribute (StateKey::irOption), 17); // Hellbound's impulse response
    EXPECT_EQ (saved->getStringAttribute (StateKey::presetSlotNames[4]), "Fifth");
    EXPECT_FALSE (saved->getBoolAttribute (StateKey::irVisibility, true));
    EXPECT_FLOAT_EQ (parameterValue (ID::reverb), 0.25f);

    // A newer save comes first.
    waitForNextCreationTime();
    strip().saveChosenPreset (Service::presetDirectory.getChildFile ("Second.preset"));
    runPollsAndPendingMessages();
    EXPECT_EQ (items (strip().customPresetBox), juce::StringArray ("Second", "My Riff"));
}

TEST_F (PresetStrip, aCancelledSaveDialogKeepsTheUnsavedSound)
{
    choose (strip().factoryPresetBox, "Hellbound");
    setParameter (ID::reverb, 0.37f);
    setParameter (ID::thickness, 4.0f);
    setParameter (ID::ampGain, 2.5f);
    runPollsAndPendingMessages();
    const auto gainsBefore = std::array<float, 3> { processor->toneBandGains[0].load(), processor->toneBandGains[1].load(),
                                                    processor->toneBandGains[2].load() };
    const auto modelBefore = ProcessorInternals::ampModelIndex (*processor).load();
    processor->fadeInRequested = false;

    strip().saveChosenPreset (juce::File());
    runPollsAndPendingMessages();

    EXPECT_EQ (userPresetFileCount(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getText(), "Hellbound");
    EXPECT_FALSE (processor->fadeInRequested.load()) << "nothing was applied";
    EXPECT_FLOAT_EQ (parameterValue (ID::reverb), 0.37f);
    EXPECT_FLOAT_EQ (parameterValue (ID::thickness), 4.0f);
    EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), 2.5f);
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), modelBefore);
    for (size_t band = 0; band < gainsBefore.size(); ++band)
        EXPECT_FLOAT_EQ (processor->toneBandGains[band].load(), gainsBefore[band]) << "band " << band;
}

// Every file of the preset folder with its text.
std::map<juce::String, juce::String> presetFolderContents()
{
    std::map<juce::String, juce::String> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (Service::presetDirectory, true, "*", juce::File::findFilesAndDirectories))
        contents[entry.getFile().getRelativePathFrom (Service::presetDirectory)] = entry.getFile().isDirectory() ? "(folder)" : entry.getFile().loadFileAsString();
    return contents;
}

// Whether a window of that title is on the desktop.
bool windowShown (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (desktop.getComponent (index)->getName() == title && desktop.getComponent (index)->isShowing())
            return true;
    return false;
}

// The refusal's message box, or null when none is shown.
juce::AlertWindow* shownRefusal (Gui::PresetPanel& strip)
{
    auto* window = strip.refusal.getComponent();
    return window != nullptr && window->isShowing() && window->isCurrentlyModal() ? window : nullptr;
}

TEST_F (PresetStrip, aNameThatCannotBeSavedIsRefusedWithAMessageAndChangesNothing)
{
    choose (strip().factoryPresetBox, "Hellbound");
    setParameter (ID::reverb, 0.25f); // the sound the user wants to keep
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const juce::File chosenFiles[] = {
        // Factory names, which the next start would write over.
        presetFile ("Hellbound"),
        presetFile ("inferno WRATH"),
        // "AC/DC Crunch" typed into the dialog, which reads the "/" as a folder.
        Service::presetDirectory.getChildFile ("AC").getChildFile ("DC Crunch.preset"),
        elsewhere.getChildFile ("AC").getChildFile ("DC Crunch.preset"),
        elsewhere.getChildFile ("back\\slash.preset"),
        elsewhere.getChildFile ("..\\..\\escape.preset"),
        elsewhere.getChildFile (juce::String::repeatedString ("x", 250) + ".preset"),
    };

    for (const auto& chosen : chosenFiles)
    {
        SCOPED_TRACE (chosen.getFullPathName().substring (0, 120));
        const auto folderBefore = presetFolderContents();
        const auto stateBefore = processor->parameterState.copyState().createXml()->toString();

        strip().saveChosenPreset (chosen);
        runPollsAndPendingMessages();

        auto* message = shownRefusal (strip());
        ASSERT_NE (message, nullptr) << "no message refuses the name";
        EXPECT_EQ (message->getName(), "Preset not saved");
        EXPECT_EQ (message->getNumButtons(), 2);
        EXPECT_EQ (presetFolderContents(), folderBefore);
        EXPECT_EQ (processor->parameterState.copyState().createXml()->toString(), stateBefore);
        EXPECT_EQ (current(), "Hellbound");
        EXPECT_FLOAT_EQ (parameterValue (ID::reverb), 0.25f);

        // Cancel ends it without a dialog.
        const auto* dialogBefore = strip().saveChooser.get();
        message->triggerButtonClick ("Cancel");
        runPollsAndPendingMessages();
        EXPECT_EQ (shownRefusal (strip()), nullptr);
        EXPECT_EQ (strip().saveChooser.get(), dialogBefore);
        EXPECT_EQ (presetFolderContents(), folderBefore);
    }
}

TEST_F (PresetStrip, afterARefusalAnotherNameSavesTheSoundAndItSurvivesTheNextStart)
{
    const struct
    {
        juce::File refused;
        const char* otherName;
    } cases[] = {
        { presetFile ("Hellbound"), "My Hellbound" },
        { Service::presetDirectory.getChildFile ("AC").getChildFile ("DC Crunch.preset"), "AC-DC Crunch" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.otherName);
        removeUserPresets();
        choose (strip().factoryPresetBox, "Hellbound");
        setParameter (ID::reverb, 0.25f);
        setParameter (ID::thickness, -3.0f);
        const auto factoryFiles = presetFolderContents();

        strip().saveChosenPreset (c.refused);
        runPollsAndPendingMessages();
        auto* message = shownRefusal (strip());
        ASSERT_NE (message, nullptr);

        // "Choose another name" opens the save dialog again.
        const auto* dialogBefore = strip().saveChooser.get();
        message->triggerButtonClick ("Choose another name");
        runPollsAndPendingMessages();
        EXPECT_EQ (shownRefusal (strip()), nullptr);
        EXPECT_NE (strip().saveChooser.get(), dialogBefore) << "no new save dialog";
        EXPECT_TRUE (windowShown ("Please enter the name of the preset to save"));

        // As the dialog's completion does with the other name.
        strip().saveChooser.reset();
        runPollsAndPendingMessages();
        EXPECT_FALSE (windowShown ("Please enter the name of the preset to save"));
        strip().saveChosenPreset (presetFile (c.otherName));
        runPollsAndPendingMessages();
        EXPECT_EQ (current(), c.otherName);

        auto folder = presetFolderContents();
        ASSERT_EQ (folder.count (presetFile (c.otherName).getFileName()), 1u);
        folder.erase (presetFile (c.otherName).getFileName());
        EXPECT_EQ (folder, factoryFiles) << "only the new preset was added";

        // The next start writes the factory presets again and leaves the user's own alone.
        auto nextStart = std::make_unique<EqAudioProcessor>();
        runPollsAndPendingMessages();
        folder = presetFolderContents();
        ASSERT_EQ (folder.count (presetFile (c.otherName).getFileName()), 1u);
        folder.erase (presetFile (c.otherName).getFileName());
        EXPECT_EQ (folder, factoryFiles);
        EXPECT_TRUE (nextStart->presetManager->listPresetNames().contains (c.otherName));
        nextStart->presetManager->applyPresetFile (c.otherName);
        EXPECT_FLOAT_EQ (nextStart->parameterState.getRawParameterValue (ID::reverb)->load(), 0.25f);
        EXPECT_FLOAT_EQ (nextStart->parameterState.getRawParameterValue (ID::thickness)->load(), -3.0f);
    }
}

// A decaying pluck, the same in both channels.
juce::AudioBuffer<float> pluck (int frames, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, frames);
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto t = frame / sampleRate;
        const auto sample = (float) (0.5 * std::exp (-6.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        buffer.setSample (0, frame, sample);
        buffer.setSample (1, frame, sample);
    }
    return buffer;
}

TEST_F (PresetStrip, theRenderedToneChangesWithTheChosenPreset)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // Renders a pluck after a second of silence, which lets the model
    // cross-fade and the preset fade-in end.
    const auto render = [this] {
        juce::MidiBuffer midi;
        for (int block = 0; block < (int) sampleRate / blockSize * 1 + 1; ++block)
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            processor->processBlock (silence, midi);
        }

        auto tone = pluck ((int) sampleRate / 2, sampleRate);
        juce::AudioBuffer<float> output (2, tone.getNumSamples());
        for (int start = 0; start < tone.getNumSamples(); start += blockSize)
        {
            const int frames = juce::jmin (blockSize, tone.getNumSamples() - start);
            juce::AudioBuffer<float> block (2, frames);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, tone, channel, start, frames);
            processor->processBlock (block, midi);
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, frames);
        }
        return output;
    };

    choose (strip().factoryPresetBox, "Lushness");
    const auto lushness = render();
    EXPECT_EQ (ProcessorInternals::cabinet (*processor).activeImpulseResponse, processor->factoryImpulseResponses[14]);
    EXPECT_FLOAT_EQ (ProcessorInternals::tone (*processor).toneBands[2].gainDb, 6.0f);

    choose (strip().factoryPresetBox, "Planet Crusher");
    const auto planetCrusher = render();
    // Planet Crusher: amp 2 at gain 6.0 (model 29), thickness 1.2, presence -0.8, impulse response 7.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 29);
    EXPECT_EQ (ProcessorInternals::ampModel (*processor).activeAmpModel, ProcessorInternals::ampModels (*processor)[29]);
    EXPECT_EQ (ProcessorInternals::cabinet (*processor).activeImpulseResponse, processor->factoryImpulseResponses[6]);
    // The parameter's value comes back through its normalised range.
    EXPECT_NEAR (processor->toneBandGains[2].load(), -1.6f, 1.0e-5f);

    // Each preset is heard: the two renders differ well beyond rounding.
    double difference = 0.0, level = 0.0;
    for (int frame = 0; frame < lushness.getNumSamples(); ++frame)
    {
        const auto a = lushness.getSample (0, frame), b = planetCrusher.getSample (0, frame);
        difference += (a - b) * (a - b);
        level += b * b;
    }
    EXPECT_GT (level, 1.0e-3);
    EXPECT_GT (difference, 0.01 * level);
}

} // namespace
