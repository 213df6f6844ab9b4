/*
 * Checks how the editor keeps the large knob and the lit bottom button in step with the
 * processor's main-knob target. That target lives in mainKnobParameterId, mainKnobIndex and the
 * stored currentMainKnobId property. Tests change the target through button clicks, a preset save,
 * a preset choice, or by writing the property and calling updateMainKnobSelection. They pump
 * pending messages before reading the surface, since updates reach the buttons and labels
 * asynchronously. Without an open editor, updateMainKnobSelection is expected to leave the
 * processor's fields as they are.
 */
#include "EditorTestSupport.h"
#include "processor/ParameterIds.h"
#include "processor/PresetManager.h"

namespace
{

using MainKnobSelectionTest = EditorTest;

TEST_F (MainKnobSelectionTest, afterASaveFromTheCabinetViewTheKnobNamesNoCabinet)
{
    auto& window = openEditor();
    runUntilRestored();
    auto& surface = window.centralComponents;

    // The cabinet view, a cabinet chosen: its name titles the knob.
    surface.irButton.triggerClick();
    // Bottom button 3 is the one clicked as irButton; the wait lets the asynchronous click settle.
    ASSERT_TRUE (runUntil ([&] { return litIndex (surface.bottomButtons) == 3; }));
    processor->factoryIrBox.setSelectedId (7, juce::sendNotificationAsync);
    ASSERT_TRUE (runUntil ([&] { return surface.knobNameLabel.getText() == "Vexmire 7"; }));

    // Saving applies the saved preset, which hands the knob back to GAIN.
    const auto saved = Service::presetDirectory.getChildFile ("From The Cabinet View.preset");
    // The save must light GAIN again; the checks after it show that a late notification from the
    // cabinet list cannot rename the knob.
    surface.presetPanel.saveChosenPreset (saved);
    ASSERT_TRUE (runUntil ([&] { return litIndex (surface.bottomButtons) == 0; })) << "GAIN was not lit again";
    runPollsAndPendingMessages();
    // The cabinet's list may be told its choice again after a scan of the custom folder.
    ASSERT_TRUE (vexmire::test::drainMessageQueue());

    EXPECT_EQ (litIndex (surface.bottomButtons), 0);
    EXPECT_TRUE (surface.mainKnob.isVisible());
    EXPECT_NE (surface.knobNameLabel.getText(), "Vexmire 7") << "GAIN is lit and the knob reads the cabinet's name";

    // Nor does the list, told its choice again once the knob is GAIN's.
    processor->factoryIrBox.setSelectedId (8, juce::sendNotificationAsync);
    ASSERT_TRUE (vexmire::test::drainMessageQueue());
    EXPECT_NE (surface.knobNameLabel.getText(), "Vexmire 8") << "GAIN is lit and the knob reads the cabinet's name";
    saved.deleteFile();
}

TEST_F (MainKnobSelectionTest, withoutAnEditorNothingChanges)
{
    // The stored target and the fields disagree on purpose, so any update by
    // updateMainKnobSelection would show.
    processor->mainKnobParameterId = ID::reverb;
    processor->mainKnobIndex = 4;
    processor->parameterState.state.setProperty (StateKey::currentMainKnobId, ID::noiseGate, nullptr);

    processor->updateMainKnobSelection();
    EXPECT_EQ (processor->mainKnobParameterId, ID::reverb);
    EXPECT_EQ (processor->mainKnobIndex, 4);

    // Nor after an editor has been open and closed again.
    openEditor();
    runUntilRestored();
    closeEditor();
    processor->mainKnobParameterId = ID::reverb;
    processor->mainKnobIndex = 4;
    processor->updateMainKnobSelection();
    EXPECT_EQ (processor->mainKnobParameterId, ID::reverb);
    EXPECT_EQ (processor->mainKnobIndex, 4);
}

TEST_F (MainKnobSelectionTest, theOpenEditorSelectsTheButtonOfTheStoredTarget)
{
    struct Case
    {
        const char* target;
        int index; // -1: no button stands for it
        const char* knobParameter; // what the large knob edits afterwards
    };
    const Case cases[] = {
        { ID::noiseGate, 1, ID::noiseGate },
        { ID::presence, 2, ID::presence },
        { ID::ampGain, 0, ID::ampGain },
        { ID::reverb, 4, ID::reverb },
        { ID::thickness, 2, ID::thickness },
        { ID::irSelection, 3, ID::thickness }, // the hidden knob keeps its parameter
        { "Amp Gain", -1, ID::thickness },
        { "", -1, ID::thickness },
    };

    auto& window = openEditor();
    runUntilRestored();
    auto& surface = window.centralComponents;

    for (const auto& c : cases)
    {
        // Recorded so that targets with no button (index -1) can be expected to leave the index
        // and the lit button as they were.
        const int indexBefore = processor->mainKnobIndex;
        const int litBefore = litIndex (surface.bottomButtons);
        processor->parameterState.state.setProperty (StateKey::currentMainKnobId, c.target, nullptr);

        processor->updateMainKnobSelection();
        // The parameter id is copied even when no button matches, including for "Amp Gain" and the
        // empty string.
        EXPECT_EQ (processor->mainKnobParameterId, c.target);
        EXPECT_EQ (processor->mainKnobIndex, c.index < 0 ? indexBefore : c.index) << c.target;

        runPollsAndPendingMessages();
        EXPECT_EQ (litIndex (surface.bottomButtons), c.index < 0 ? litBefore : c.index) << c.target;
        EXPECT_EQ (surface.mainKnob.parameterId, c.knobParameter) << c.target;
        // The knob is hidden while button 3 is lit. After the irSelection case lights 3, the "Amp
        // Gain" and "" cases keep 3 lit, so the knob stays hidden and keeps thickness.
        EXPECT_EQ (surface.mainKnob.isVisible(), c.index != 3 && ! (c.index < 0 && litBefore == 3)) << c.target;
        // Button 2 serves both presence and thickness, so its current parameter must follow the
        // target.
        if (c.index == 2)
        {
            EXPECT_EQ (surface.bottomButtons[2]->currentParameter, c.target);
        }
        if (c.index >= 0)
        {
            EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastBottomButton), c.index) << c.target;
        }
    }
}

TEST_F (MainKnobSelectionTest, presetChosenInTheStripHandsTheLargeKnobBackToAmpGain)
{
    auto& window = openEditor();
    runUntilRestored();
    auto& surface = window.centralComponents;

    // The user has the large knob on presence.
    surface.eqButton.triggerClick();
    runPollsAndPendingMessages();
    // It takes the second click on the EQ button before the large knob edits presence.
    surface.eqButton.triggerClick();
    runPollsAndPendingMessages();
    ASSERT_EQ (surface.mainKnob.parameterId, ID::presence);
    ASSERT_EQ (processor->mainKnobIndex, 2);

    surface.presetPanel.selectPresetByName ("Hellbound", false);
    runPollsAndPendingMessages();

    EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetName).toString(), "Hellbound");
    EXPECT_EQ (processor->mainKnobParameterId, ID::ampGain);
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (litIndex (surface.bottomButtons), 0);
    EXPECT_EQ (surface.mainKnob.parameterId, ID::ampGain);
    EXPECT_TRUE (surface.mainKnob.isVisible());
}

TEST_F (MainKnobSelectionTest, absentTargetIsReadAsEmptyAndSelectsNothing)
{
    auto& window = openEditor();
    runUntilRestored();
    processor->parameterState.state.removeProperty (StateKey::currentMainKnobId, nullptr);

    processor->updateMainKnobSelection();
    runPollsAndPendingMessages();
    // With the property removed, the target reads as empty, and index and lit button stay at
    // GAIN's 0.
    EXPECT_EQ (processor->mainKnobParameterId, "");
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (litIndex (window.centralComponents.bottomButtons), 0);
}

} // namespace
