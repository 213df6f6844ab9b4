#include "SurfaceTestSupport.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <array>
#include <vector>

namespace
{

class ButtonClicks : public SurfaceTest
{
protected:
    // Indices of the lit buttons of a set.
    static std::vector<int> litIndices (const juce::Array<CustomButton*>& buttons)
    {
        std::vector<int> lit;
        for (int index = 0; index < buttons.size(); ++index)
            if (buttons[index]->lit == 1)
                lit.push_back (index);
        return lit;
    }

    bool irGroupShown() const
    {
        return surface->factoryIrBox->isVisible() && surface->customIrBox->isVisible() && surface->irBackdrop.isVisible()
               && surface->nextIrButton.isVisible() && surface->previousIrButton.isVisible() && surface->customIrButton.isVisible();
    }

    // The repeat clicks of a new processor's restore are spent, so repeat user
    // clicks act on the parameter and the strip.
    void endRestore()
    {
        processor->bottomButtonRestorePending = false;
        processor->presetButtonRestorePending = false;
    }

    // As a preset or a host state sets them: through the state tree.
    void setStateParameters (bool value)
    {
        for (auto* id : { ID::gainState, ID::gateState, ID::eqState, ID::reverbState, ID::p1State, ID::p2State, ID::p3State, ID::p4State, ID::p5State })
            processor->parameterState.getParameterAsValue (id) = value;
    }
};

struct FirstClickCase
{
    int bottomIndex;
    const char* shortName;
    const char* knobParameter; // the large knob's parameter after the click
    bool showsIrGroup;
    const char* stateParameter; // written false when another button is clicked
};

const FirstClickCase firstClickCases[] = {
    { 0, "gain", ID::ampGain, false, ID::gainState },
    { 1, "gate", ID::noiseGate, false, ID::gateState },
    { 2, "eq", ID::thickness, false, ID::eqState },
    { 3, "ir", ID::irSelection, true, nullptr },
    { 4, ID::reverb, ID::reverb, false, ID::reverbState },
};

TEST_F (ButtonClicks, aFirstUserClickOnABottomButtonSelectsWhatTheLargeKnobEdits)
{
    openSurface();
    endRestore();

    for (const auto& c : firstClickCases)
    {
        SCOPED_TRACE (c.shortName);
        setStateParameters (true);
        const auto knobAttachmentBefore = surface->mainKnobAttachment.get();

        click (*surface->bottomButtons[c.bottomIndex]);

        EXPECT_EQ (litIndices (surface->bottomButtons), std::vector<int> { c.bottomIndex });
        EXPECT_EQ (processor->mainKnobParameterId, c.knobParameter);
        EXPECT_EQ (processor->selectedButtonName, c.shortName);
        EXPECT_EQ (processor->mainKnobIndex, c.bottomIndex);
        EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastBottomButton), c.bottomIndex);
        EXPECT_EQ (irGroupShown(), c.showsIrGroup);
        EXPECT_EQ (surface->mainKnob.isVisible(), ! c.showsIrGroup);

        if (c.showsIrGroup)
        {
            // The hidden knob keeps its last attachment.
            EXPECT_EQ (surface->mainKnobAttachment.get(), knobAttachmentBefore);
        }
        else
        {
            EXPECT_EQ (surface->mainKnob.parameterId, c.knobParameter);
            EXPECT_DOUBLE_EQ (surface->mainKnob.getMaximum(), parameter (c.knobParameter).getNormalisableRange().end);
        }

        // Every other button went dark and wrote false to its state parameter.
        for (const auto& other : firstClickCases)
            if (other.bottomIndex != c.bottomIndex && other.stateParameter != nullptr)
                EXPECT_EQ (parameterValue (other.stateParameter), 0.0f) << other.stateParameter;
    }
}

TEST_F (ButtonClicks, programmaticClicksAdoptTheProcessorsTarget)
{
    openSurface();
    endRestore();

    // B2: a first click made by code takes the processor's parameter.
    processor->mainKnobParameterId = ID::presence;
    processor->programmaticSelection = true;
    click (surface->eqButton);
    EXPECT_EQ (surface->eqButton.lit, 1);
    EXPECT_EQ (surface->eqButton.currentParameter, ID::presence);
    EXPECT_EQ (surface->mainKnob.parameterId, ID::presence);
    EXPECT_FALSE (processor->programmaticSelection) << "the re-attached knob's handler clears it";

    // B3: a repeat click made by code does the same on a lit button.
    processor->mainKnobParameterId = ID::thickness;
    processor->programmaticSelection = true;
    click (surface->eqButton);
    EXPECT_EQ (surface->eqButton.currentParameter, ID::thickness);
    EXPECT_EQ (surface->mainKnob.parameterId, ID::thickness);
    EXPECT_EQ (processor->mainKnobIndex, 2);

    // A programmatic click on the ir button leaves the flag set: no knob handler runs.
    processor->mainKnobParameterId = ID::irSelection;
    processor->programmaticSelection = true;
    surface->knobNameLabel.setText ("unchanged", juce::dontSendNotification);
    click (surface->irButton);
    EXPECT_TRUE (irGroupShown());
    EXPECT_TRUE (processor->programmaticSelection);
    EXPECT_EQ (surface->knobNameLabel.getText(), "unchanged");
}

struct RepeatClickCase
{
    int bottomIndex;
    const char* afterFirstRepeat;
    const char* afterSecondRepeat;
    bool switchesAmplifier;
};

const RepeatClickCase repeatClickCases[] = {
    { 0, ID::ampGain, ID::ampGain, true },
    { 1, ID::noiseGate, ID::noiseGate, false },
    { 2, ID::presence, ID::thickness, false },
    { 3, ID::irSelection, ID::irSelection, false },
    { 4, ID::reverb, ID::reverb, false },
};

TEST_F (ButtonClicks, repeatUserClicksSwitchTheSecondParameter)
{
    openSurface();
    endRestore();
    setParameter (ID::ampGain, 6.0f);

    for (const auto& c : repeatClickCases)
    {
        auto& button = *surface->bottomButtons[c.bottomIndex];
        SCOPED_TRACE (button.shortName);
        click (button);
        const bool amp1Before = parameterValue (ID::isAmp1) > 0.5f;

        click (button);
        EXPECT_EQ (processor->mainKnobParameterId, c.afterFirstRepeat);
        EXPECT_EQ (button.currentParameter, c.afterFirstRepeat);
        EXPECT_EQ (parameterValue (ID::isAmp1) > 0.5f, c.switchesAmplifier ? ! amp1Before : amp1Before);

        if (c.switchesAmplifier)
        {
            // The re-attached knob selects the other amplifier's model at the same gain.
            EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), (amp1Before ? 19 : 0) + 10);
        }

        click (button);
        EXPECT_EQ (processor->mainKnobParameterId, c.afterSecondRepeat);
        EXPECT_EQ (parameterValue (ID::isAmp1) > 0.5f, amp1Before);

        if (c.bottomIndex == 3)
            EXPECT_TRUE (irGroupShown());
        else
            EXPECT_EQ (surface->mainKnob.parameterId, c.afterSecondRepeat);

        EXPECT_EQ (litIndices (surface->bottomButtons), std::vector<int> { c.bottomIndex });
    }
}

TEST_F (ButtonClicks, aRepeatClickWhileTheRestoreIsPendingOnlyEndsIt)
{
    openSurface();
    ASSERT_TRUE (processor->bottomButtonRestorePending);

    click (surface->gainButton);
    const bool amp1 = parameterValue (ID::isAmp1) > 0.5f;

    click (surface->gainButton); // B4
    EXPECT_FALSE (processor->bottomButtonRestorePending);
    EXPECT_EQ (parameterValue (ID::isAmp1) > 0.5f, amp1);
    EXPECT_EQ (processor->mainKnobParameterId, ID::ampGain);

    click (surface->gainButton); // B5
    EXPECT_NE (parameterValue (ID::isAmp1) > 0.5f, amp1);
}

TEST_F (ButtonClicks, presetSlotClicksRecallTheirPresetOrToggleTheStrip)
{
    openSurface();

    // P1: a first user click selects the slot's preset, which the strip applies.
    click (surface->p3Button);
    EXPECT_EQ (litIndices (surface->presetSlotButtons), std::vector<int> { 2 });
    EXPECT_EQ (surface->presetPanel.presetTargetSlot, 3);
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Bloodshed");
    EXPECT_EQ (surface->presetPanel.factoryPresetBox.getText(), "Bloodshed");
    EXPECT_EQ (processor->lastPresetSlot, 2);
    EXPECT_FALSE (surface->presetPanel.isVisible());

    // P4: a repeat click while the restore is pending ends it and shows the
    // slot's preset quietly.
    processor->presetSlotNames[2] = "Hellbound";
    click (surface->p3Button);
    EXPECT_FALSE (processor->presetButtonRestorePending);
    EXPECT_EQ (surface->presetPanel.factoryPresetBox.getText(), "Hellbound");
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Bloodshed") << "shown, not applied";

    // P2: a first click made by code lights the slot and selects nothing.
    processor->programmaticSelection = true;
    click (surface->p5Button);
    EXPECT_EQ (litIndices (surface->presetSlotButtons), std::vector<int> { 4 });
    EXPECT_EQ (surface->presetPanel.factoryPresetBox.getText(), "Hellbound");
    EXPECT_FALSE (processor->presetPanelVisible);

    // P3: a repeat click made by code changes nothing but the recorded slot.
    click (surface->p5Button);
    EXPECT_FALSE (processor->presetPanelVisible);
    EXPECT_EQ (processor->lastPresetSlot, 4);
    EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastPresetButton), 4);
    processor->programmaticSelection = false;

    // P6: in a plug-in whose surface was never rebuilt, repeat clicks toggle the strip.
    ASSERT_TRUE (processor->skipButtonRestore);
    click (surface->p5Button);
    EXPECT_TRUE (processor->presetPanelVisible);
    EXPECT_TRUE (surface->presetPanel.isVisible());
    click (surface->p5Button);
    EXPECT_FALSE (surface->presetPanel.isVisible());

    // P7: in a plug-in editor opened again the first repeat click only re-arms the toggle.
    processor->skipButtonRestore = false;
    click (surface->p5Button);
    EXPECT_TRUE (processor->skipButtonRestore);
    EXPECT_FALSE (surface->presetPanel.isVisible());
    click (surface->p5Button);
    EXPECT_TRUE (surface->presetPanel.isVisible());

    // P5: in the standalone application every repeat click toggles.
    surface->isStandalone = true;
    processor->skipButtonRestore = false;
    click (surface->p5Button);
    EXPECT_FALSE (surface->presetPanel.isVisible());
    click (surface->p5Button);
    EXPECT_TRUE (surface->presetPanel.isVisible());
    EXPECT_FALSE (processor->skipButtonRestore);
}

// What a restore of the stored buttons may not touch.
struct Snapshot
{
    std::vector<float> parameters;
    std::array<float, 3> toneBandGains;
    bool irEnabled, fadeInRequested;
    juce::String presetName, lastIr;

    bool operator== (const Snapshot& other) const
    {
        return parameters == other.parameters && toneBandGains == other.toneBandGains && irEnabled == other.irEnabled
               && fadeInRequested == other.fadeInRequested && presetName == other.presetName && lastIr == other.lastIr;
    }
};

struct StoredButtonsCase
{
    int bottomIndex, slotIndex;
    bool stripShown;
    std::vector<int> litBottom, litSlot;
    const char* knobParameter; // "" when the knob stays hidden or unattached
    const char* knobTitle;
};

const StoredButtonsCase storedButtonsCases[] = {
    { 2, 3, true, { 2 }, { 3 }, ID::thickness, "DECIMATE\n" },
    { 0, 1, false, { 0 }, { 1 }, ID::ampGain, "GAIN 2\n" },
    { 3, 0, false, { 3 }, { 0 }, "", "Vexmire 5" },
    // An index outside 0 to 4 shows nothing of its set.
    { 7, 1, false, {}, { 1 }, "", "" },
    { 4, -1, false, { 4 }, {}, ID::reverb, "REVERB\n" },
};

class StoredButtons : public ButtonClicks
{
protected:
    Snapshot snapshot()
    {
        Snapshot shot;
        for (auto* each : processor->getParameters())
            shot.parameters.push_back (each->getValue());
        for (size_t band = 0; band < 3; ++band)
            shot.toneBandGains[band] = processor->toneBandGains[band].load();
        shot.irEnabled = ProcessorInternals::irEnabled (*processor).load();
        shot.fadeInRequested = processor->fadeInRequested.load();
        shot.presetName = processor->presetManager->currentPresetName();
        shot.lastIr = stateProperty (StateKey::lastIr);
        return shot;
    }

    // Every parameter off its default, as a host's session leaves it, and the
    // tone bands and impulse response as the processor has set them.
    void changeEverything()
    {
        setParameter (ID::ampGain, 7.5f);
        setParameter (ID::isAmp1, 0.0f);
        setParameter (ID::thickness, 3.0f);
        setParameter (ID::presence, -2.0f);
        setParameter (ID::irSelection, 4.0f);
        setStateParameters (true);
        processor->selectFactoryImpulseResponse (5);
        runPollsAndPendingMessages();
        processor->toneBandGains[0] = 3.0f; // the preset mapping of thickness 3, not the knob's
        processor->toneBandGains[1] = 6.0f;
        processor->toneBandGains[2] = -4.0f;
        processor->fadeInRequested = false;
    }
};

TEST_F (StoredButtons, aChangedProcessorShowsTheStoredButtonsAndNothingElseChanges)
{
    changeEverything();
    ASSERT_FALSE (processor->isAsConstructed());

    for (const auto& c : storedButtonsCases)
    {
        SCOPED_TRACE (testing::Message() << "bottom " << c.bottomIndex << ", slot " << c.slotIndex);
        processor->mainKnobIndex = c.bottomIndex;
        processor->lastPresetSlot = c.slotIndex;
        processor->presetPanelVisible = c.stripShown;
        processor->bottomButtonRestorePending = processor->presetButtonRestorePending = true;
        processor->programmaticSelection = true; // as a click of an earlier editor may leave it
        openSurface();
        runPollsAndPendingMessages();
        ASSERT_TRUE (litIndices (surface->bottomButtons).empty()) << "a new surface shows nothing by itself";
        const auto before = snapshot();

        surface->restoreStoredButtons();
        runPollsAndPendingMessages();

        EXPECT_TRUE (surface->hasRestoredButtons());
        EXPECT_EQ (litIndices (surface->bottomButtons), c.litBottom);
        EXPECT_EQ (litIndices (surface->presetSlotButtons), c.litSlot);
        EXPECT_TRUE (snapshot() == before) << "a parameter, the sound or the preset changed";
        EXPECT_FALSE (processor->bottomButtonRestorePending || processor->presetButtonRestorePending);
        EXPECT_EQ (surface->knobNameLabel.getText(), c.knobTitle);
        if (juce::String (c.knobParameter).isNotEmpty())
        {
            EXPECT_EQ (surface->mainKnob.parameterId, c.knobParameter);
            EXPECT_EQ (processor->mainKnobParameterId, c.knobParameter);
            EXPECT_DOUBLE_EQ (surface->mainKnob.getValue(), parameter (c.knobParameter).convertFrom0to1 (parameter (c.knobParameter).getValue()));
        }
        if (c.slotIndex >= 0)
        {
            // The slot's preset is named in the strip, not applied.
            EXPECT_EQ (surface->presetPanel.factoryPresetBox.getText(), processor->presetSlotNames[(size_t) c.slotIndex]);
            EXPECT_EQ (surface->presetPanel.presetTargetSlot, c.slotIndex + 1);
            EXPECT_EQ (surface->presetPanel.isVisible(), c.stripShown);
        }

        // Once per surface.
        processor->lastPresetSlot = 4;
        surface->restoreStoredButtons();
        runPollsAndPendingMessages();
        EXPECT_EQ (litIndices (surface->presetSlotButtons), c.litSlot);
        closeSurface();
    }
}

TEST_F (StoredButtons, aProcessorAsConstructedFirstRecallsTheStoredSlotsPreset)
{
    processor->mainKnobIndex = 2;
    processor->lastPresetSlot = 3;
    ASSERT_TRUE (processor->isAsConstructed());
    openSurface();

    surface->restoreStoredButtons();
    ASSERT_TRUE (runUntil ([this] { return surface->hasRestoredButtons(); }));
    runPollsAndPendingMessages();

    EXPECT_EQ (processor->presetManager->currentPresetName(), "Doombringer");
    EXPECT_TRUE (processor->fadeInRequested.load());
    EXPECT_EQ (processor->presetSlotNames[3], "Doombringer");
    EXPECT_EQ (litIndices (surface->presetSlotButtons), std::vector<int> { 3 });
    EXPECT_FALSE (surface->presetPanel.isVisible());
    // The sound follows the preset by its own mapping; showing the stored eq
    // button afterwards does not put the knob's mapping over it. (Without an
    // editor no main-knob update hands the knob back to the gain button.)
    const auto thickness = parameterValue (ID::thickness);
    EXPECT_FLOAT_EQ (processor->toneBandGains[0].load(), thickness);
    EXPECT_FLOAT_EQ (processor->toneBandGains[1].load(), 2.0f * thickness);
    EXPECT_FLOAT_EQ (processor->toneBandGains[2].load(), 2.0f * parameterValue (ID::presence));
    EXPECT_EQ (litIndices (surface->bottomButtons), std::vector<int> { 2 });
    EXPECT_EQ (surface->mainKnob.parameterId, ID::thickness);
    const auto texts = CustomRotarySlider::makeLabelTexts ("DECIMATE\n", thickness);
    EXPECT_EQ (surface->knobNameLabel.getText(), texts.name);
    EXPECT_EQ (surface->knobValueLabel.getText(), texts.value);
    EXPECT_FALSE (processor->programmaticSelection);
    EXPECT_FALSE (processor->bottomButtonRestorePending || processor->presetButtonRestorePending);
}

TEST_F (StoredButtons, aReopenedEditorShowsTheStoredButtonsWithoutRecallingThePreset)
{
    openSurface();
    endRestore();
    click (surface->eqButton);
    click (surface->eqButton); // the eq button now stands for "presence"
    click (surface->p2Button);
    ASSERT_EQ (processor->mainKnobParameterId, ID::presence);
    closeSurface();
    EXPECT_FALSE (processor->skipButtonRestore);

    processor->presetManager->applyPresetFile ("Arise");
    const auto before = snapshot();
    openSurface();
    runPollsAndPendingMessages();
    EXPECT_TRUE (litIndices (surface->bottomButtons).empty()) << "the editor asks for the restore once it is open";

    surface->restoreStoredButtons();
    runPollsAndPendingMessages();
    EXPECT_EQ (litIndices (surface->bottomButtons), std::vector<int> { 2 });
    EXPECT_EQ (litIndices (surface->presetSlotButtons), std::vector<int> { 1 });
    // New buttons stand for their first parameter.
    EXPECT_EQ (surface->eqButton.currentParameter, ID::thickness);
    EXPECT_EQ (processor->mainKnobParameterId, ID::thickness);
    EXPECT_TRUE (snapshot() == before);
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Arise");

    // The first repeat click on the lit slot only re-arms the strip toggle.
    click (surface->p2Button);
    EXPECT_TRUE (processor->skipButtonRestore);
    EXPECT_FALSE (surface->presetPanel.isVisible());
    click (surface->p2Button);
    EXPECT_TRUE (surface->presetPanel.isVisible());
}

TEST_F (ButtonClicks, selectSlotPresetActsOnlyForSlotButtons)
{
    openSurface();
    surface->presetPanel.presetTargetSlot = 2;

    surface->selectSlotPreset (&surface->eqButton, false);
    runPollsAndPendingMessages();
    EXPECT_EQ (surface->presetPanel.presetTargetSlot, 2);
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Inferno Wrath");

    surface->selectSlotPreset (&surface->p3Button, false);
    runPollsAndPendingMessages();
    EXPECT_EQ (surface->presetPanel.presetTargetSlot, 3);
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Bloodshed");

    // A click for the main-knob update is programmatic; for a bottom button it selects no preset.
    surface->clickButtonForSync (&surface->gainButton);
    EXPECT_TRUE (processor->programmaticSelection);
    runPollsAndPendingMessages();
    EXPECT_EQ (surface->gainButton.lit, 1);
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (processor->presetManager->currentPresetName(), "Bloodshed");
}

} // namespace
