/*
 * Drives the editor's preset strip against a real processor and the on-disk preset folder:
 * choosing, stepping through, saving and deleting presets. Each test checks what these actions do
 * to the lists, the slot names, the large knob's labels, the parameter state and the rendered
 * sound. Every test starts from an open surface through the PresetStrip fixture, whose choose
 * helper selects a list item and pumps the message loop so the list's asynchronous notification
 * has run. Failure paths are produced for real on Linux: write permission removed while the thread
 * runs as "nobody", a small tmpfs filled up, or a file or folder put in the way. Any failure the
 * machine cannot arrange is reported as a skip. Snapshots of the folder and of the state prove
 * that refusals and failures change nothing.
 */
#include "SurfaceTestSupport.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <pwd.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace
{

// Fixture for every test here: the base setup followed by an open surface, plus helpers that act
// on the strip's lists as a user would.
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
        // Selects every item whose text matches (the last wins if several do) and selects nothing
        // when none does. Messages are pumped either way, so the asynchronous change has run when
        // this returns.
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

    // Counts plain files directly in the preset folder whose name without extension is not exactly
    // a factory preset name. Subfolders and anything inside them are not counted.
    int userPresetFileCount()
    {
        int count = 0;
        for (const auto& file : Service::presetDirectory.findChildFiles (juce::File::findFiles, false, "*"))
            if (! Service::factoryPresetNames.contains (file.getFileNameWithoutExtension()))
                ++count;
        return count;
    }
};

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
    // Matched by name among the desktop's top-level components. A window that exists but is not
    // showing does not count.
    auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (desktop.getComponent (index)->getName() == title && desktop.getComponent (index)->isShowing())
            return true;
    return false;
}

// The refusal's message box, or null when none is shown.
juce::AlertWindow* shownRefusal (Gui::PresetPanel& strip)
{
    // Null, hidden and no-longer-modal windows all count as no refusal shown.
    auto* window = strip.refusal.getComponent();
    return window != nullptr && window->isShowing() && window->isCurrentlyModal() ? window : nullptr;
}

TEST_F (PresetStrip, aNewStripShowsTheCurrentPresetWithoutApplyingIt)
{
    EXPECT_EQ (strip().factoryPresetBox.getNumItems(), 18);
    EXPECT_EQ (strip().customPresetBox.getNumItems(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getText(), "Inferno Wrath");
    EXPECT_EQ (strip().customPresetBox.getTextWhenNothingSelected(), "Custom presets");

    // After the pending messages run, no fade-in, an unchanged slot 1 and an impulse response
    // still off show that displaying the current preset did not apply it.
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
    // The choice also records ampGain in the state as the large knob's parameter.
    EXPECT_EQ (stateProperty (StateKey::currentMainKnobId), ID::ampGain);

    // Lushness: amp 1 at gain 3.0, thickness -2.2, presence 3.0, factory impulse response 15.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 4);
    EXPECT_FLOAT_EQ (processor->toneBandGains[0].load(), -2.2f);
    EXPECT_FLOAT_EQ (processor->toneBandGains[1].load(), -4.4f);
    EXPECT_FLOAT_EQ (processor->toneBandGains[2].load(), 6.0f);
    // List IDs start at 1, so ID 15 is entry 14 of the factory impulse responses.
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
        // With an interval of 0.1, for example, thickness must move band 1 from -4.4 to -4.2 dB,
        // within 1e-5.
        knob.setValue (knob.getValue() + step, juce::sendNotificationSync);
        EXPECT_NEAR (band (entry.bandIndex) - entry.bandBefore, 2.0 * step, 1.0e-5);
    }
}

TEST_F (PresetStrip, aPresetOfTheCustomListClearsTheFactoryList)
{
    // A user preset that last touched the custom impulse-response list.
    processor->parameterState.state.setProperty (StateKey::lastTouchedDropdown, false, nullptr);
    writeUserPreset ("Mine");
    // Reloading puts "Mine" into the custom list. Slots count from 1, so target slot 4 names entry
    // 3 of presetSlotNames.
    strip().loadPresetList (true, juce::dontSendNotification);
    strip().presetTargetSlot = 4;

    choose (strip().customPresetBox, "Mine");
    EXPECT_EQ (current(), "Mine");
    // The custom choice clears the factory selection, and the later factory choice clears the
    // custom one. The last-touched impulse-response list follows the preset each time.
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

    // Each step first applies its starting preset and reloads the lists silently, so the click
    // starts from a known selection with the fade-in flag cleared.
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
    // Gives the two files distinct creation times, so newest-first has a single order.
    waitForNextCreationTime();
    writeUserPreset ("Newer");

    // The full order is the factory presets from Planet Crusher to Inferno Wrath, then Newer, then
    // Older. Stepping back from Planet Crusher wraps to Older, forward from Inferno Wrath reaches
    // Newer, and forward from Newer reaches Older.
    for (const auto& c : { StepCase { "Planet Crusher", false, "Older" },
                           StepCase { "Older", true, "Planet Crusher" },
                           StepCase { "Inferno Wrath", true, "Newer" },
                           StepCase { "Newer", false, "Inferno Wrath" },
                           StepCase { "Newer", true, "Older" } })
        step (c);
}

// Every text a component shows: labels (an alert's message among them, in its
// accessible label), lists, buttons.
juce::StringArray textsShown (juce::Component& component)
{
    juce::StringArray texts;
    // Each type test is separate, so a component of more than one of these kinds adds each of its
    // texts. Children are visited depth-first after their parent.
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        texts.add (label->getText());
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        texts.add (box->getText());
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        texts.add (button->getButtonText());
    for (auto* child : component.getChildren())
        texts.addArray (textsShown (*child));
    return texts;
}

TEST_F (PresetStrip, stepsPassOverPresetsThatCannotBeLoadedAndComeBackRound)
{
    // 30 entries: the 18 factory presets and 12 of the user's, 5 of them broken.
    ASSERT_TRUE (presetFile ("Bloodshed").deleteFile());
    for (int user = 0; user < 12; ++user)
        writeUserPreset ("User " + juce::String (user));
    // Two kinds of unreadable file: text that is not XML, and XML whose root is some other
    // element.
    for (const auto* broken : { "User 2", "User 5", "User 6" })
        ASSERT_TRUE (presetFile (broken).replaceWithText ("not a preset"));
    ASSERT_TRUE (presetFile ("User 9").replaceWithText ("<SomethingElse/>"));
    const juce::StringArray brokenNames { "Bloodshed", "User 2", "User 5", "User 6", "User 9" };

    // Reloaded so the twelve user files are in the strip's lists before stepping.
    strip().loadPresetList (true, juce::dontSendNotification);
    choose (strip().factoryPresetBox, "Inferno Wrath");
    const auto names = processor->presetManager->listPresetNames();
    ASSERT_EQ (names.size(), 30);
    juce::StringArray good;
    for (const auto& name : names)
        if (! brokenNames.contains (name))
            good.add (name);
    ASSERT_EQ (good.size(), 25);

    const auto start = good.indexOf ("Inferno Wrath");
    for (int step = 1; step <= 30; ++step)
    {
        // Thirty steps over 25 loadable presets: step 25 comes back to Inferno Wrath, and the last
        // five pass the same presets again. From start index s, step k expects good[(s + k) % 25].
        const auto expected = good[(start + step) % good.size()];
        SCOPED_TRACE ("step " + juce::String (step) + ", to " + expected);
        click (strip().nextButton);

        ASSERT_EQ (current(), expected);
        // Every user preset here is named "User n", so the prefix tells which list must show it.
        const bool user = expected.startsWith ("User ");
        EXPECT_EQ ((user ? strip().customPresetBox : strip().factoryPresetBox).getText(), expected);
        EXPECT_EQ ((user ? strip().factoryPresetBox : strip().customPresetBox).getSelectedId(), 0);
        EXPECT_EQ (processor->presetSlotNames[0], expected);
    }
}

TEST_F (PresetStrip, deletingYourOwnPresetLeavesNothingThatNamesIt)
{
    // The gain button puts ampGain on the large knob, whose labels must show GAIN and 7.5 again
    // once the deleted preset's name is gone.
    click (surface->gainButton);
    setParameter (ID::ampGain, 7.5f);
    writeUserPreset ("Doomed");
    strip().loadPresetList (true, juce::dontSendNotification);
    // Recalled into slots 3 and 5.
    for (const int slot : { 5, 3 })
    {
        strip().presetTargetSlot = slot;
        // Clearing the selection first makes the second choice of "Doomed" a real change, since
        // choosing the item already selected does nothing.
        strip().customPresetBox.setSelectedId (0, juce::dontSendNotification);
        choose (strip().customPresetBox, "Doomed");
    }
    ASSERT_EQ (surface->knobNameLabel.getText(), "Doomed");
    ASSERT_EQ (processor->presetSlotNames[2], "Doomed");
    ASSERT_EQ (processor->presetSlotNames[4], "Doomed");
    // The state but for the current preset's name.
    const auto sound = [this] {
        auto state = processor->parameterState.copyState();
        state.removeProperty (StateKey::presetName, nullptr);
        return state.toXmlString();
    };
    const auto soundBefore = sound();

    click (strip().deleteButton);

    EXPECT_FALSE (presetFile ("Doomed").exists());
    EXPECT_EQ (shownRefusal (strip()), nullptr);
    EXPECT_EQ (current(), "");
    EXPECT_EQ (strip().customPresetBox.getNumItems(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    // No label, list or button anywhere on the surface may still show the deleted name.
    for (const auto& text : textsShown (*surface))
        EXPECT_FALSE (text.contains ("Doomed")) << text;
    for (const auto& slotName : processor->presetSlotNames)
        EXPECT_NE (slotName, "Doomed");
    EXPECT_EQ (processor->presetSlotNames[0], "Planet Crusher") << "other slots keep their presets";
    EXPECT_TRUE (surface->knobNameLabel.getText().startsWith ("GAIN")) << surface->knobNameLabel.getText();
    EXPECT_EQ (surface->knobValueLabel.getText(), "7.5");
    EXPECT_EQ (sound(), soundBefore) << "the sound stays";

    // The emptied slot recalls nothing.
    processor->fadeInRequested = false;
    // Slot 3 was emptied by the delete, so its button must apply nothing.
    surface->p3Button.triggerClick();
    runPollsAndPendingMessages();
    EXPECT_FALSE (processor->fadeInRequested.load());
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);

    // Deleting with no current preset deletes nothing and still clears the lists.
    strip().loadPresetList (false, juce::dontSendNotification);
    click (strip().deleteButton);
    EXPECT_EQ (shownRefusal (strip()), nullptr);
    EXPECT_EQ (strip().factoryPresetBox.getSelectedId(), 0);
    EXPECT_EQ (strip().factoryPresetBox.getNumItems(), 18);
}

TEST_F (PresetStrip, deleteRefusesAFactoryPresetWithAMessageAndRemovesNothing)
{
    choose (strip().factoryPresetBox, "Arise");
    const auto folderBefore = presetFolderContents();
    const auto labelBefore = surface->knobNameLabel.getText();

    click (strip().deleteButton);

    auto* message = shownRefusal (strip());
    ASSERT_NE (message, nullptr) << "no message refuses the delete";
    EXPECT_EQ (message->getName(), "Preset not deleted");
    EXPECT_TRUE (textsShown (*message).joinIntoString (" ").contains ("factory preset"));
    // A single button: the refusal can only be acknowledged.
    EXPECT_EQ (message->getNumButtons(), 1);
    EXPECT_EQ (presetFolderContents(), folderBefore);
    EXPECT_EQ (current(), "Arise");
    EXPECT_EQ (strip().factoryPresetBox.getText(), "Arise");
    EXPECT_EQ (surface->knobNameLabel.getText(), labelBefore);
    EXPECT_EQ (processor->presetSlotNames[0], "Arise");

    message->triggerButtonClick ("OK");
    runPollsAndPendingMessages();
    EXPECT_EQ (shownRefusal (strip()), nullptr);
    EXPECT_EQ (presetFolderContents(), folderBefore);
}

TEST_F (PresetStrip, aSavedPresetLandsInThePresetFolderAndIsAppliedAtOnce)
{
    choose (strip().factoryPresetBox, "Hellbound");
    // Fields set straight on the processor so the saved file can be checked for each of them.
    processor->presetSlotNames[4] = "Fifth";
    processor->mainKnobParameterId = ID::presence;
    processor->selectedButtonName = "eq";
    processor->fadeInRequested = false;
    setParameter (ID::reverb, 0.25f);

    // Chosen in another folder: only its name counts.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Riff.preset");
    // A file in the temp folder, as a dialog might return it. The preset must be written into the
    // preset folder under its name, and the chosen path must not be created.
    strip().saveChosenPreset (elsewhere);
    runPollsAndPendingMessages();

    EXPECT_FALSE (elsewhere.exists());
    ASSERT_TRUE (presetFile ("My Riff").existsAsFile());
    // The new preset must be listed, selected in the custom list, applied with the fade-in, and
    // shown in slot 1 and on the large knob's label. The factory list must be cleared.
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
    // The default is true, so this only passes if the attribute is written as false.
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

    // An empty File, as after a cancelled dialog. Nothing may be written or applied, and the
    // unsaved reverb, thickness, gain, amp model and tone bands must all stay.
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

TEST_F (PresetStrip, aNameThatCannotBeSavedIsRefusedWithAMessageAndChangesNothing)
{
    choose (strip().factoryPresetBox, "Hellbound");
    setParameter (ID::reverb, 0.25f); // the sound the user wants to keep
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Each entry must be refused. The 250 x's plus ".preset" make 257 characters, beyond the 255
    // either rule set takes.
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
        // Only spaces, which would list as a blank entry.
        Service::presetDirectory.getChildFile ("   "),
        Service::presetDirectory.getChildFile ("   .preset"),
    };

    for (const auto& chosen : chosenFiles)
    {
        SCOPED_TRACE (chosen.getFullPathName().substring (0, 120));
        const auto folderBefore = presetFolderContents();
        // The whole state as XML, so a change anywhere in the processor's state, not only the
        // reverb, fails the comparison.
        const auto stateBefore = processor->parameterState.copyState().createXml()->toString();

        strip().saveChosenPreset (chosen);
        runPollsAndPendingMessages();

        auto* message = shownRefusal (strip());
        ASSERT_NE (message, nullptr) << "no message refuses the name";
        EXPECT_EQ (message->getName(), "Preset not saved");
        // Two buttons, Cancel and "Choose another name", both exercised by these tests.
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
        // Each case starts with only the factory presets, so its folder snapshot and the count of
        // the new file do not depend on the case before.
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
        // Exactly one new entry, the preset's file. With it removed, the folder must equal the
        // factory snapshot.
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

TEST_F (PresetStrip, aNameWithDotsKeepsItsWholeNameAndTheNextSaveLeavesItAlone)
{
    setParameter (ID::ampGain, 6.0f);
    // As typed into the dialog, without the extension.
    strip().saveChosenPreset (Service::presetDirectory.getChildFile ("Riff v1.2"));
    runPollsAndPendingMessages();

    ASSERT_TRUE (presetFile ("Riff v1.2").existsAsFile());
    EXPECT_FALSE (presetFile ("Riff v1").exists());
    EXPECT_EQ (current(), "Riff v1.2");
    EXPECT_EQ (strip().customPresetBox.getText(), "Riff v1.2");
    const auto first = presetFile ("Riff v1.2").loadFileAsString();

    setParameter (ID::ampGain, 9.0f);
    waitForNextCreationTime();
    strip().saveChosenPreset (Service::presetDirectory.getChildFile ("Riff v1.3"));
    runPollsAndPendingMessages();

    EXPECT_EQ (presetFile ("Riff v1.2").loadFileAsString(), first) << "the first save was touched";
    EXPECT_EQ (items (strip().customPresetBox), juce::StringArray ("Riff v1.3", "Riff v1.2"));

    // Typed with the extension, the same file: only the trailing ".preset" goes.
    strip().saveChosenPreset (Service::presetDirectory.getChildFile ("Riff v1.3.preset"));
    runPollsAndPendingMessages();
    EXPECT_EQ (userPresetFileCount(), 2);

    choose (strip().customPresetBox, "Riff v1.2");
    // Each preset applies its own saved gain, 6.0 and 9.0.
    EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), 6.0f);
    choose (strip().customPresetBox, "Riff v1.3");
    EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), 9.0f);
}

// Whether the file names of the preset folder hold a partial save.
bool partialSaveLeft()
{
    // The error_code form leaves the iterator at its end when the folder cannot be listed, so a
    // missing folder or a file in its place reads as no partial save.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (Service::presetDirectory.getFullPathName().toStdString(), error))
        if (entry.path().filename().string().find (".part") != std::string::npos)
            return true;
    return false;
}

// Runs the calling thread alone as "nobody" while it lives, so that a folder
// without write permission refuses it as it refuses a user: root writes
// through any permission. Linux keeps a thread's credentials of its own, and
// the system call (unlike glibc's wrapper) changes only the caller's.
class ThreadAsNobody
{
public:
    // Only a root thread switches, and only its effective ID: passing -1 keeps the real and saved
    // IDs at 0, which lets the destructor switch back. Without a "nobody" account nothing changes.
    ThreadAsNobody()
    {
        if (geteuid() != 0)
            return;
        if (const auto* account = getpwnam ("nobody"))
            switched = syscall (SYS_setresuid, -1, account->pw_uid, -1) == 0;
    }

    ~ThreadAsNobody()
    {
        if (switched)
            syscall (SYS_setresuid, -1, 0, -1);
    }

    // Also true when the test never ran as root; there the missing write bits refuse the user
    // directly.
    bool unprivileged() const { return geteuid() != 0; }

private:
    bool switched = false;
};

// A small tmpfs over the preset folder while it lives, or the reason why not.
class SmallDiskOverPresetFolder
{
public:
    SmallDiskOverPresetFolder()
    {
        const auto path = Service::presetDirectory.getFullPathName();
        // 256 KiB with nosuid and nodev. The mount hides whatever the preset folder held until it
        // is lifted.
        if (mount ("vexmire-test", path.toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0)
            mounted = true;
        else
            problem = "cannot mount a tmpfs over the preset folder (" + juce::String (std::strerror (errno)) + "; needs root)";
    }

    ~SmallDiskOverPresetFolder()
    {
        // A lazy unmount detaches even if something still has the folder open.
        if (mounted)
            umount2 (Service::presetDirectory.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Fills what is left with one file.
    static bool fill()
    {
        std::ofstream filler (Service::presetDirectory.getChildFile ("filler.bin").getFullPathName().toStdString(), std::ios::binary);
        const std::string block (4096, '\0');
        // Writes 4096-byte blocks until a write or flush fails, and returns true only if the
        // volume then reports no bytes free. The filler file stays in the folder, so it is part of
        // every later snapshot.
        while (filler.write (block.data(), (std::streamsize) block.size()) && filler.flush())
        {
        }
        return Service::presetDirectory.getBytesFreeOnVolume() == 0;
    }

    bool mounted = false;
    juce::String problem;
};

// For each blocker: prepare, save "Riff" normally, block, then change the reverb. Each name is
// then tried, and each must give a refusal saying why, with the folder, the current preset and the
// unsaved sound left as they were.
TEST_F (PresetStrip, aSaveThatCannotWriteSaysWhyAndKeepsThePreviousPreset)
{
    // asNobody makes only the save call run as "nobody". reasonMentions is a phrase the refusal's
    // text must contain.
    struct Blocker
    {
        const char* what;
        const char* reasonMentions;
        bool asNobody;
        std::vector<const char*> names; // over the previous preset, or under a new name
        // Each gives why this machine cannot do it, or nothing. Unblocking
        // undoes whatever blocking did, and may run more than once.
        std::function<juce::String()> prepare, block;
        std::function<void()> unblock;
    };

    std::optional<SmallDiskOverPresetFolder> smallDisk;
    const auto folder = Service::presetDirectory;
    const auto folderAside = folder.getSiblingFile ("aside");
    const auto nothing = [] { return juce::String(); };
    const auto folderPath = std::filesystem::path (folder.getFullPathName().toStdString());
    const auto folderPermissions = std::filesystem::status (folderPath).permissions();

    const Blocker blockers[] = {
        { "read-only folder", "read-only", true, { "Riff", "Fresh" }, nothing, [&] {
              // Removing write bits alone stops no root process, so a probe file is created as
              // "nobody" to prove the folder refuses files before any save is tried.
              std::filesystem::permissions (folderPath, std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                                                            | std::filesystem::perms::others_write,
                                            std::filesystem::perm_options::remove);
              const ThreadAsNobody nobody;
              if (! nobody.unprivileged())
                  return juce::String ("cannot run as a user without write access");
              return folder.getChildFile ("probe").create().wasOk() ? juce::String ("the folder takes files all the same")
                                                                    : juce::String(); }, [&] { std::filesystem::permissions (folderPath, folderPermissions); } },
        // On the small disk, which hides the folder's own files, the previous preset is saved too.
        { "full disk", "is full", false, { "Riff", "Fresh" }, [&] {
              smallDisk.emplace();
              // Mounting is the preparation, so "Riff" is saved onto the small disk; filling the
              // disk is the block.
              return smallDisk->problem; }, [] { return SmallDiskOverPresetFolder::fill() ? juce::String() : juce::String ("cannot fill the small disk"); }, [&] { smallDisk.reset(); } },
        { "file where the folder should be", "in the way", false, { "Riff", "Fresh" }, nothing, [&] {
              folder.moveFileTo (folderAside);
              // The real folder is moved aside and a file takes its path. Unblocking moves the
              // folder back only while the aside copy is a folder, so a repeated or early unblock
              // does nothing.
              return folder.replaceWithText ("not a folder") ? juce::String() : juce::String ("cannot put a file there"); }, [&] {
              if (folderAside.isDirectory())
              {
                  folder.deleteFile();
                  folderAside.moveFileTo (folder);
              } } },
        { "folder where the preset should be", "in the way", false, { "Fresh" }, nothing, [&] { return presetFile ("Fresh").createDirectory().wasOk() ? juce::String() : juce::String ("cannot make the folder"); }, [&] { presetFile ("Fresh").deleteRecursively(); } },
    };

    juce::StringArray notChecked;

    for (const auto& blocker : blockers)
    {
        SCOPED_TRACE (blocker.what);
        removeUserPresets();
        // Runs the blocker's unblock on every way out of this iteration: a continue, a failed
        // ASSERT's return, or the normal end.
        const struct Unblocking
        {
            const Blocker& blocker;
            ~Unblocking() { blocker.unblock(); }
        } unblocking { blocker };

        if (const auto problem = blocker.prepare(); problem.isNotEmpty())
        {
            notChecked.add (juce::String (blocker.what) + ": " + problem);
            continue;
        }

        // A previous preset saved while the folder is still writable, so each failed save below
        // can be checked to leave it current.
        strip().saveChosenPreset (presetFile ("Riff"));
        runPollsAndPendingMessages();
        ASSERT_EQ (current(), "Riff");

        if (const auto problem = blocker.block(); problem.isNotEmpty())
        {
            notChecked.add (juce::String (blocker.what) + ": " + problem);
            continue;
        }
        setParameter (ID::reverb, 0.4f); // the unsaved change

        for (const auto* name : blocker.names)
        {
            SCOPED_TRACE (name);
            const auto folderBefore = presetFolderContents();
            // Read only when a file stands where the folder belongs, to prove the failed save does
            // not write into it.
            const auto blockerText = folder.existsAsFile() ? folder.loadFileAsString() : juce::String();
            const CapturingLogger log;
            {
                // The thread runs as "nobody" only around the save call, and messages are pumped
                // after its IDs are restored.
                std::optional<ThreadAsNobody> nobody;
                if (blocker.asNobody)
                    nobody.emplace();
                strip().saveChosenPreset (presetFile (name));
            }
            runPollsAndPendingMessages();

            auto* message = shownRefusal (strip());
            ASSERT_NE (message, nullptr) << "nothing says the save failed";
            EXPECT_EQ (message->getName(), "Preset not saved");
            const auto text = textsShown (*message).joinIntoString (" ");
            EXPECT_TRUE (text.contains (blocker.reasonMentions)) << text;
            // The refusal quotes the name tried, so "Riff" and "Fresh" must each appear in their
            // own message.
            EXPECT_TRUE (text.contains (juce::String (name).quoted())) << text;
            EXPECT_EQ (current(), "Riff");
            EXPECT_EQ (strip().customPresetBox.getText(), "Riff");
            EXPECT_EQ (presetFolderContents(), folderBefore);
            if (folder.existsAsFile())
            {
                EXPECT_EQ (folder.loadFileAsString(), blockerText);
            }
            EXPECT_FALSE (partialSaveLeft());
            // Exactly one logged line, so the failure is logged once and nothing else is logged
            // during the save.
            EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
            EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("cannot write the preset"));
            EXPECT_FLOAT_EQ (parameterValue (ID::reverb), 0.4f) << "the unsaved sound stays";

            message->triggerButtonClick ("OK");
            runPollsAndPendingMessages();
            EXPECT_EQ (shownRefusal (strip()), nullptr);
        }
    }

    // Every blocker was undone, so the preset folder must be a folder again.
    EXPECT_TRUE (folder.isDirectory());
    // Blockers this machine could not arrange are reported as a skip only after the others have
    // run.
    if (! notChecked.isEmpty())
        GTEST_SKIP() << "not checked here: " << notChecked.joinIntoString ("; ");
}

TEST_F (PresetStrip, aDeleteThatCannotRemoveTheFileSaysSoAndKeepsThePreset)
{
    writeUserPreset ("Kept");
    strip().loadPresetList (true, juce::dontSendNotification);
    choose (strip().customPresetBox, "Kept");
    const auto folderPath = std::filesystem::path (Service::presetDirectory.getFullPathName().toStdString());
    const auto permissions = std::filesystem::status (folderPath).permissions();
    // Write bits are removed here and restored by Restore on every way out, a skip included.
    std::filesystem::permissions (folderPath, std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                  std::filesystem::perm_options::remove);
    const struct Restore
    {
        std::filesystem::path path;
        std::filesystem::perms permissions;
        ~Restore() { std::filesystem::permissions (path, permissions); }
    } restore { folderPath, permissions };

    {
        // Only the delete click runs as "nobody"; the skip also leaves through these destructors.
        const ThreadAsNobody nobody;
        if (! nobody.unprivileged())
            GTEST_SKIP() << "cannot run as a user without write access";
        click (strip().deleteButton);
    }

    auto* message = shownRefusal (strip());
    ASSERT_NE (message, nullptr) << "nothing says the delete failed";
    EXPECT_EQ (message->getName(), "Preset not deleted");
    // The reason shown is the read-only folder, and the preset remains current, listed, in slot 1
    // and on the knob's label.
    EXPECT_TRUE (textsShown (*message).joinIntoString (" ").contains ("read-only"));
    EXPECT_TRUE (presetFile ("Kept").existsAsFile());
    EXPECT_EQ (current(), "Kept");
    EXPECT_EQ (strip().customPresetBox.getText(), "Kept");
    EXPECT_EQ (processor->presetSlotNames[0], "Kept");
    EXPECT_EQ (surface->knobNameLabel.getText(), "Kept");
}

// A decaying pluck, the same in both channels.
juce::AudioBuffer<float> pluck (int frames, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, frames);
    for (int frame = 0; frame < frames; ++frame)
    {
        // A 110 Hz sine at 0.5 decaying as e^(-6t): at the end of the half second rendered it is
        // near 0.5 × e^(-3), about 0.025.
        const auto t = frame / sampleRate;
        const auto sample = (float) (0.5 * std::exp (-6.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        buffer.setSample (0, frame, sample);
        buffer.setSample (1, frame, sample);
    }
    return buffer;
}

// Renders the same pluck after each of two factory presets, checks that the processor really
// switched its models and impulse response, then compares the sound.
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
        // (int) 48000 / 512 is 93, plus one gives 94 blocks: 48128 frames, just over a second of
        // silence.
        for (int block = 0; block < (int) sampleRate / blockSize * 1 + 1; ++block)
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            processor->processBlock (silence, midi);
        }

        // Half a second is 24000 frames: 46 full blocks and a last block of 448, which jmin sizes.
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
    // The active impulse response after rendering is entry 14, the one with list ID 15.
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
    // Only the left channel is summed: squared differences against the energy of the Planet
    // Crusher render.
    for (int frame = 0; frame < lushness.getNumSamples(); ++frame)
    {
        const auto a = lushness.getSample (0, frame), b = planetCrusher.getSample (0, frame);
        difference += (a - b) * (a - b);
        level += b * b;
    }
    // The render must not be near silent, and the difference must exceed 1% of its energy.
    EXPECT_GT (level, 1.0e-3);
    EXPECT_GT (difference, 0.01 * level);
}

} // namespace
