#include "EditorTestSupport.h"

namespace
{

using MainKnobSelectionTest = EditorTest;

TEST_F (MainKnobSelectionTest, withoutAnEditorNothingChanges)
{
    processor->mainKnobParameterId = "reverb";
    processor->mainKnobIndex = 4;
    processor->parameterState.state.setProperty ("currentMainKnobID", "noise gate", nullptr);

    processor->updateMainKnobSelection();
    EXPECT_EQ (processor->mainKnobParameterId, "reverb");
    EXPECT_EQ (processor->mainKnobIndex, 4);

    // Nor after an editor has been open and closed again.
    openEditor();
    runUntilRestored();
    closeEditor();
    processor->mainKnobParameterId = "reverb";
    processor->mainKnobIndex = 4;
    processor->updateMainKnobSelection();
    EXPECT_EQ (processor->mainKnobParameterId, "reverb");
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
        { "noise gate", 1, "noise gate" },
        { "presence", 2, "presence" },
        { "amp gain", 0, "amp gain" },
        { "reverb", 4, "reverb" },
        { "thickness", 2, "thickness" },
        { "ir selection", 3, "thickness" }, // the hidden knob keeps its parameter
        { "Amp Gain", -1, "thickness" },
        { "", -1, "thickness" },
    };

    auto& window = openEditor();
    runUntilRestored();
    auto& surface = window.centralComponents;

    for (const auto& c : cases)
    {
        const int indexBefore = processor->mainKnobIndex;
        const int litBefore = litIndex (surface.bottomButtons);
        processor->parameterState.state.setProperty ("currentMainKnobID", c.target, nullptr);

        processor->updateMainKnobSelection();
        EXPECT_EQ (processor->mainKnobParameterId, c.target);
        EXPECT_EQ (processor->mainKnobIndex, c.index < 0 ? indexBefore : c.index) << c.target;

        runPollsAndPendingMessages();
        EXPECT_EQ (litIndex (surface.bottomButtons), c.index < 0 ? litBefore : c.index) << c.target;
        EXPECT_EQ (surface.mainKnob.parameterId, c.knobParameter) << c.target;
        EXPECT_EQ (surface.mainKnob.isVisible(), c.index != 3 && ! (c.index < 0 && litBefore == 3)) << c.target;
        if (c.index == 2)
        {
            EXPECT_EQ (surface.bottomButtons[2]->currentParameter, c.target);
        }
        if (c.index >= 0)
        {
            EXPECT_EQ ((int) processor->parameterState.state.getProperty ("lastBottomButton"), c.index) << c.target;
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
    surface.eqButton.triggerClick();
    runPollsAndPendingMessages();
    ASSERT_EQ (surface.mainKnob.parameterId, "presence");
    ASSERT_EQ (processor->mainKnobIndex, 2);

    surface.presetPanel.selectPresetByName ("Hellbound", false);
    runPollsAndPendingMessages();

    EXPECT_EQ (processor->parameterState.state.getProperty ("presetName").toString(), "Hellbound");
    EXPECT_EQ (processor->mainKnobParameterId, "amp gain");
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (litIndex (surface.bottomButtons), 0);
    EXPECT_EQ (surface.mainKnob.parameterId, "amp gain");
    EXPECT_TRUE (surface.mainKnob.isVisible());
}

TEST_F (MainKnobSelectionTest, absentTargetIsReadAsEmptyAndSelectsNothing)
{
    auto& window = openEditor();
    runUntilRestored();
    processor->parameterState.state.removeProperty ("currentMainKnobID", nullptr);

    processor->updateMainKnobSelection();
    runPollsAndPendingMessages();
    EXPECT_EQ (processor->mainKnobParameterId, "");
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (litIndex (window.centralComponents.bottomButtons), 0);
}

} // namespace
