/*
 * Tests of the surface's impulse-response controls, run against a fresh temporary folder of
 * generated WAV files. Choosing a file through the surface makes the processor scan that file's
 * folder into the custom list. The tests then drive selections in the factory and custom boxes and
 * on the arrow buttons, and check the pending response, the enable flag, the stored state keys and
 * the knob's title. Selections use asynchronous notification, so pending messages are run after
 * each one before anything is checked. The lastIr value numbers both lists as one: a factory id
 * stands as it is, and a custom id is added to factoryOff.
 */
#include "SurfaceTestSupport.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{

// Id of the factory list's "Off" item, which follows the 18 factory responses; custom ids count on
// from it in lastIr, so custom 3 gives 22.
constexpr int factoryOff = 19;

class ImpulseResponseControls : public SurfaceTest
{
protected:
    // The base fixture runs first so the processor exists; getNonexistentChildFile gives each run
    // a folder of its own, and the surface opens only once that folder exists.
    void SetUp() override
    {
        SurfaceTest::SetUp();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("custom-irs", "");
        ASSERT_TRUE (folder.createDirectory());
        openSurface();
    }

    void TearDown() override
    {
        // The surface and processor are closed before the folder and its files are deleted.
        SurfaceTest::TearDown();
        folder.deleteRecursively();
    }

    // A mono 24-bit WAV file at 48000 Hz: a decaying impulse whose length sets its colour.
    void writeImpulseResponse (const juce::String& fileName, int length)
    {
        auto file = folder.getChildFile (fileName);
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat format;
        // If no writer can be made, the assertion returns while the unique_ptr still owns the
        // stream and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release(); // the writer owns it now

        juce::AudioBuffer<float> samples (1, length);
        // Every seventh frame is 0.9 and the others -0.2, under an envelope of exp(-8 · frame /
        // length) that ends near exp(-8) ≈ 0.0003, so a longer file decays more slowly.
        for (int frame = 0; frame < length; ++frame)
            samples.setSample (0, frame, (float) (std::exp (-8.0 * frame / length) * (frame % 7 == 0 ? 0.9 : -0.2)));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, length));
    }

    void writeBrokenFile (const juce::String& fileName)
    {
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText ("not a wave file"));
    }

    // Cab.wav among amp.wav, Zed.wav and a broken file: items amp 1, Broken 2,
    // Cab 3, Zed 4 and "Off" 5.
    void writeFolder()
    {
        // Files are written out of order, while the expected list reads amp, Broken, Cab, Zed: the
        // list is sorted without regard to case, not kept in creation order.
        writeImpulseResponse ("Cab.wav", 2400);
        writeImpulseResponse ("amp.wav", 600);
        writeImpulseResponse ("Zed.wav", 4800);
        writeBrokenFile ("Broken.wav");
    }

    // "Custom IR" with `fileName` chosen; returns once the custom list shows the
    // folder, whether the scan ran at once or finished later.
    void chooseCustomFile (const juce::String& fileName, int expectedItems)
    {
        // The scan may finish inside this call or later, so the item count is polled until it
        // matches.
        surface->loadChosenImpulseResponse (folder.getChildFile (fileName));
        ASSERT_TRUE (runUntil ([&] { return processor->customIrBox.getNumItems() == expectedItems; }))
            << "the custom list was not filled";
        // Once the list is filled, the asynchronous selection messages still have to be delivered.
        runPollsAndPendingMessages();
    }

    juce::StringArray customItems()
    {
        juce::StringArray names;
        for (int index = 0; index < processor->customIrBox.getNumItems(); ++index)
            names.add (processor->customIrBox.getItemText (index));
        return names;
    }

    // Reads 0 when the property has never been set.
    int lastIr() { return (int) processor->parameterState.state.getProperty (StateKey::lastIr, 0); }
    int irSelection() { return (int) parameterValue (ID::irSelection); }

    juce::File folder;
};

TEST_F (ImpulseResponseControls, aChosenFilesFolderBecomesTheCustomListAndTheFileIsSelected)
{
    writeFolder();
    // A directory whose name ends in .wav and a text file are both left out of the expected list.
    folder.getChildFile ("sub.wav").createDirectory();
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    // "Custom IR" is a button of the cabinet view.
    processor->bottomButtonRestorePending = false;
    click (surface->irButton);
    // A factory pick made first shows that choosing a custom file moves the factory list to "Off".
    processor->factoryIrBox.setSelectedId (4, juce::sendNotificationAsync);
    runPollsAndPendingMessages();

    chooseCustomFile ("Cab.wav", 5);

    EXPECT_EQ (customItems(), juce::StringArray ({ "amp", "Broken", "Cab", "Zed", "Off" }));
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 3);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), factoryOff);
    EXPECT_EQ (stateProperty (StateKey::customIr), folder.getChildFile ("Cab.wav").getFullPathName());
    // 22 = factoryOff (19) + Cab's custom id 3.
    EXPECT_EQ (lastIr(), 22);
    EXPECT_FALSE ((bool) processor->parameterState.state.getProperty (StateKey::lastTouchedDropdown));
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->customIrBox);
    // One response for each of the four .wav files, the broken one included; "Off" has no
    // response.
    ASSERT_EQ (processor->customImpulseResponses.size(), 4u);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->customImpulseResponse (3));
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_FALSE (processor->customImpulseResponse (3)->getTaps().empty());
    EXPECT_TRUE (processor->customImpulseResponse (2)->getTaps().empty()) << "the broken file is listed without taps";
    EXPECT_EQ (surface->knobNameLabel.getText(), "Cab");
}

TEST_F (ImpulseResponseControls, theAudioPathPlaysThroughTheChosenFileAndSilenceForABrokenOne)
{
    writeFolder();
    // With the gate off, the single click is not cut as noise.
    setParameter (ID::noiseGate, -100.0f); // gate off: a lone click must pass
    constexpr int blockSize = 512;
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);

    // Peak of the output for a click after enough blocks for the stage to take over.
    const auto renderPeak = [this] {
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            if (block == 10)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, 0, 0.5f);
            processor->processBlock (buffer, midi);
            if (block >= 10)
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, blockSize));
        }
        return peak;
    };

    chooseCustomFile ("Cab.wav", 5);
    const auto throughCab = renderPeak();
    EXPECT_EQ (ProcessorInternals::cabinet (*processor).activeImpulseResponse, processor->customImpulseResponse (3));
    EXPECT_GT (throughCab, 1.0e-4f);

    // Broken (id 2) keeps the stage enabled with an empty response, so the click comes out as near
    // silence, below 1e-6.
    processor->customIrBox.setSelectedId (2, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_LT (renderPeak(), 1.0e-6f) << "the broken file's response has no taps";

    // Custom "Off" (id 5) turns the stage off instead.
    processor->customIrBox.setSelectedId (5, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_FALSE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_GT (renderPeak(), 1.0e-4f) << "with the stage off the dry amp model is heard";
}

TEST_F (ImpulseResponseControls, aCancelledOrUnlistedChoiceSelectsNothing)
{
    writeFolder();
    // An .aiff file that the folder scan does not list.
    writeImpulseResponse ("Other.aiff", 1200);
    processor->factoryIrBox.setSelectedId (3, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    const auto pendingBefore = ProcessorInternals::pendingImpulseResponse (*processor).peek();

    // An empty File works as a cancelled choice: there is no scan, the custom list stays empty and
    // the factory pick stays at 3.
    surface->loadChosenImpulseResponse (juce::File());
    runPollsAndPendingMessages();
    EXPECT_EQ (processor->customIrBox.getNumItems(), 0);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 3);

    // The "*.wav" pattern does not list the chosen file: the list is rebuilt
    // with nothing selected, the factory list shows "Off", the rest stays.
    chooseCustomFile ("Other.aiff", 5);
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), factoryOff);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), pendingBefore);
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ (stateProperty (StateKey::customIr), "");
    EXPECT_EQ (lastIr(), 3);
}

struct ChoiceCase
{
    // factoryList chooses which box is set; the other fields are the expected results: enable
    // flag, lastIr, the irSelection parameter, the knob title and the other list's id.
    bool factoryList;
    int id;
    bool enabled;
    int lastIR;
    int irSelection; // -1: left as it was
    const char* label;
    int otherListId;
};

TEST_F (ImpulseResponseControls, aChoiceInEitherListReachesTheAudioPathAndTheState)
{
    writeFolder();
    chooseCustomFile ("Cab.wav", 5);
    // irSelection is set to 9 before the cases, so the custom-list cases (-1) can show that the
    // parameter is left alone.
    setParameter (ID::irSelection, 9.0f);
    // The lists are shown, and their choice titles the knob, in the cabinet view.
    processor->bottomButtonRestorePending = false;
    click (surface->irButton);

    const ChoiceCase cases[] = {
        { true, 7, true, 7, 6, "Vexmire 7", 5 },
        { true, 18, true, 18, 15, "Vexmire 18", 5 },
        { true, factoryOff, false, 19, 15, "Off", 5 },
        { false, 4, true, 23, -1, "Zed", factoryOff },
        { false, 5, false, 24, -1, "Off", factoryOff },
        { true, 1, true, 1, 0, "Vexmire 1", 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& box = c.factoryList ? processor->factoryIrBox : processor->customIrBox;
        auto& other = c.factoryList ? processor->customIrBox : processor->factoryIrBox;
        const auto& bank = c.factoryList ? processor->factoryImpulseResponses : processor->customImpulseResponses;
        const auto pendingBefore = ProcessorInternals::pendingImpulseResponse (*processor).peek();
        const auto irSelectionBefore = irSelection();

        box.setSelectedId (c.id, juce::sendNotificationAsync);
        runPollsAndPendingMessages();

        EXPECT_EQ (ProcessorInternals::irEnabled (*processor).load(), c.enabled);
        // "Off" keeps the previous response in the slot.
        EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), c.enabled ? bank[(size_t) c.id - 1] : pendingBefore);
        EXPECT_EQ (lastIr(), c.lastIR);
        EXPECT_EQ (irSelection(), c.irSelection >= 0 ? c.irSelection : irSelectionBefore);
        EXPECT_EQ (other.getSelectedId(), c.otherListId);
        EXPECT_EQ (surface->knobNameLabel.getText(), c.label);
        // lastTouchedDropdown is true after a factory pick and false after a custom one.
        EXPECT_EQ ((bool) processor->parameterState.state.getProperty (StateKey::lastTouchedDropdown), c.factoryList);
    }

    // A selection made while the main-knob update is pending leaves the title.
    processor->programmaticSelection = true;
    processor->factoryIrBox.setSelectedId (2, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->factoryImpulseResponses[1]);
    EXPECT_EQ (surface->knobNameLabel.getText(), "Vexmire 1");
}

TEST_F (ImpulseResponseControls, aPickInTheListIsKeptByItsFileAndComesBackWhereverTheFolderListsIt)
{
    writeFolder();
    chooseCustomFile ("Cab.wav", 5);
    processor->customIrBox.setSelectedId (4, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_EQ (stateProperty (StateKey::customIr), folder.getChildFile ("Zed.wav").getFullPathName());
    EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::customIrId), 4);
    EXPECT_EQ (lastIr(), 23);

    // A preset recalled through the open editor after a file came before Zed,
    // and after Zed itself went.
    auto& state = processor->parameterState.state;
    // The preset stores factory "Off" and custom option 4, Zed's position when the preset was
    // written.
    state.setProperty (StateKey::irOption, factoryOff, nullptr);
    state.setProperty (StateKey::customIrOption, 4, nullptr);
    processor->presetManager->writePresetFile ("Zed By File");
    // The guard removes the preset file even when an assertion ends the test early.
    const juce::ScopeGuard removePreset { [this] { processor->presetManager->removePresetFile ("Zed By File"); } };
    const auto recall = [this] {
        processor->presetManager->applyPresetFile ("Zed By File");
        // Recalling the preset runs a rescan; the wait lasts until that scan is no longer pending.
        processor->restoreIrSelection (factoryOff, 4);
        ASSERT_TRUE (runUntil ([this] { return ! processor->isCustomIrScanPending(); }));
        runPollsAndPendingMessages();
    };

    // Aaron.wav sorts before Zed and moves it to id 5; the recall finds Zed by its stored path
    // rather than by option 4, so lastIr becomes 19 + 5 = 24.
    writeImpulseResponse ("Aaron.wav", 300);
    // A factory pick between recalls means each recall has to change the selection.
    processor->factoryIrBox.setSelectedId (2, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    recall();
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 5);
    EXPECT_EQ (processor->customIrBox.getText(), "Zed");
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->customImpulseResponse (5));
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ (lastIr(), 24);

    // With Zed deleted, the box shows "(missing) Zed" with nothing selected, the stage is off and
    // no response is pending, but customIr still holds the path.
    folder.getChildFile ("Zed.wav").deleteFile();
    processor->factoryIrBox.setSelectedId (2, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    recall();
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    EXPECT_EQ (processor->customIrBox.getText(), "(missing) Zed");
    EXPECT_FALSE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), nullptr);
    EXPECT_EQ (stateProperty (StateKey::customIr), folder.getChildFile ("Zed.wav").getFullPathName())
        << "a later save still names the file";
}

struct StepCase
{
    const char* name;
    // The expected fields give the ids both boxes show after the click and the resulting lastIr.
    bool fromFactoryList; // the list chosen in before the click
    int fromId;
    bool next;
    int expectedFactoryId, expectedCustomId, expectedLastIR;
};

TEST_F (ImpulseResponseControls, theArrowsWalkBothListsAsOneRing)
{
    writeFolder();
    chooseCustomFile ("Cab.wav", 5);

    // The ring runs factory 1 to 18, factory Off, custom 1 to 4, custom Off, and back to factory
    // 1, and lastIr is the position in it: factory 1 < lands on custom Off at 24, and custom 1 <
    // lands on factory Off at 19.
    const StepCase cases[] = {
        { "factory 18 >", true, 18, true, factoryOff, 5, 19 },
        { "factory Off >", true, factoryOff, true, factoryOff, 1, 20 },
        { "custom 2 >", false, 2, true, factoryOff, 3, 22 },
        { "custom Off >", false, 5, true, 1, 5, 1 },
        { "factory 5 <", true, 5, false, 4, 5, 4 },
        { "factory 1 <", true, 1, false, factoryOff, 5, 24 },
        { "custom 1 <", false, 1, false, factoryOff, 5, 19 },
        { "custom 3 <", false, 3, false, factoryOff, 2, 21 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Chosen as a user does: the handler leaves the other list at "Off".
        auto& from = c.fromFactoryList ? processor->factoryIrBox : processor->customIrBox;
        from.setSelectedId (c.fromId, juce::sendNotificationAsync);
        runPollsAndPendingMessages();
        // Set directly, so the arrows start from the list under test.
        processor->lastTouchedIrBox = &from;

        click (c.next ? surface->nextIrButton : surface->previousIrButton);

        EXPECT_EQ (processor->factoryIrBox.getSelectedId(), c.expectedFactoryId);
        EXPECT_EQ (processor->customIrBox.getSelectedId(), c.expectedCustomId);
        EXPECT_EQ (lastIr(), c.expectedLastIR);
    }
}

TEST_F (ImpulseResponseControls, withAnEmptyCustomListTheArrowsStayInTheFactoryList)
{
    // No folder chosen: the custom list has no items; then a folder without
    // a WAV file, whose list holds only "Off".
    const auto emptyFolder = folder.getChildFile ("no cabinets");
    ASSERT_TRUE (emptyFolder.createDirectory());

    for (const bool scanned : { false, true })
    {
        SCOPED_TRACE (scanned ? "a folder without cabinets" : "no folder");
        if (scanned)
        {
            // none.wav does not exist, yet its folder is still scanned, and the list then holds
            // only "Off".
            surface->loadChosenImpulseResponse (emptyFolder.getChildFile ("none.wav"));
            ASSERT_TRUE (runUntil ([&] { return processor->customIrBox.getNumItems() == 1; })) << "the folder was not scanned";
            runPollsAndPendingMessages();
        }

        const StepCase cases[] = {
            { "factory Off >", true, factoryOff, true, 1, -1, 1 },
            { "factory 1 <", true, 1, false, factoryOff, -1, 19 },
            { "factory 18 >", true, 18, true, factoryOff, -1, 19 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            processor->factoryIrBox.setSelectedId (c.fromId, juce::sendNotificationAsync);
            runPollsAndPendingMessages();
            processor->lastTouchedIrBox = &processor->factoryIrBox;

            click (c.next ? surface->nextIrButton : surface->previousIrButton);
            EXPECT_EQ (processor->factoryIrBox.getSelectedId(), c.expectedFactoryId);
            EXPECT_EQ (lastIr(), c.expectedLastIR);
            EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);
        }
    }
}

TEST_F (ImpulseResponseControls, theIrButtonTitlesTheKnobWithTheLastTouchedList)
{
    processor->bottomButtonRestorePending = false;
    processor->factoryIrBox.setSelectedId (9, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    // Both labels are set to other text first, so the click can be seen to replace the title and
    // clear the value.
    surface->knobNameLabel.setText ("GAIN 1\n", juce::dontSendNotification);
    surface->knobValueLabel.setText ("5.0", juce::dontSendNotification);

    click (surface->irButton);
    EXPECT_EQ (surface->knobNameLabel.getText(), "Vexmire 9");
    EXPECT_EQ (surface->knobValueLabel.getText(), "");
}

TEST_F (ImpulseResponseControls, listsOutliveTheSurfaceWithoutCallingIntoIt)
{
    processor->factoryIrBox.setSelectedId (2, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    ASSERT_EQ (lastIr(), 2);
    closeSurface();

    // Once the surface is closed, both boxes are back on the default look-and-feel.
    EXPECT_EQ (&processor->factoryIrBox.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&processor->customIrBox.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // A host-state restore selecting an impulse response with no editor open.
    const auto pendingBefore = ProcessorInternals::pendingImpulseResponse (*processor).peek();
    // With no surface, the box changes but the pending response and lastIr stay as they were.
    processor->factoryIrBox.setSelectedId (5, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 5);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), pendingBefore);
    EXPECT_EQ (lastIr(), 2);

    // The next surface takes the lists over again (clicking no stored button here).
    processor->skipButtonRestore = true;
    openSurface();
    // After the surface reopens, a pick reaches the state again.
    processor->factoryIrBox.setSelectedId (6, juce::sendNotificationAsync);
    runPollsAndPendingMessages();
    EXPECT_EQ (lastIr(), 6);
}

} // namespace
