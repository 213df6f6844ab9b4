#include "gui/CentralComponents.h"

#include "gui/EditorFonts.h"
#include "gui/ImagePlacement.h"
#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"

#include <BinaryData.h>

#include <algorithm>
#include <array>

namespace
{

namespace placement = Gui::placement;

constexpr float designSize = (float) placement::designSize;
const juce::Colour backdropColour { 0xff282828 };

// Positions in design units as fractions of the surface.
constexpr float units (float designUnits)
{
    return designUnits / designSize;
}

// An image's width and height as fractions of the design; 0 for an image that
// failed to decode.
float widthOf (const juce::Image& image)
{
    return (float) image.getWidth() / designSize;
}

float heightOf (const juce::Image& image)
{
    return (float) image.getHeight() / designSize;
}

// The readouts under the input and output knobs: the default typeface, bold.
juce::Font readoutFont (float height)
{
    return Gui::editorFont (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::bold);
}

// The ten image buttons of the surface.
enum class SurfaceButton
{
    reverb,
    gate,
    gain,
    eq,
    ir,
    p1,
    p2,
    p3,
    p4,
    p5
};

// A button's images, the bool parameter its turnOff() clears, its short name
// and the parameters the large knob edits through it.
struct ButtonRow
{
    const char* litImage;
    int litImageSize;
    const char* unlitImage;
    int unlitImageSize;
    const char* stateParameterId;
    const char* shortName;
    const char* parameterA;
    const char* parameterB;
};

// In SurfaceButton order. Built at the first call: the image data is another
// file's, initialised when that file is.
const std::array<ButtonRow, 10>& buttonRows()
{
    namespace data = BinaryData;
    static const std::array<ButtonRow, 10> rows { {
        { data::button_reverb_on_png, data::button_reverb_on_pngSize, data::button_reverb_off_png, data::button_reverb_off_pngSize,
          ID::reverbState, "reverb", ID::reverb, ID::reverb },
        { data::buttongateon_png, data::buttongateon_pngSize, data::buttongateoff_png, data::buttongateoff_pngSize,
          ID::gateState, "gate", ID::noiseGate, ID::noiseGate },
        { data::buttongainon_png, data::buttongainon_pngSize, data::buttongainoff_png, data::buttongainoff_pngSize,
          ID::gainState, "gain", ID::ampGain, ID::ampGain },
        { data::button_eq_on_png, data::button_eq_on_pngSize, data::button_eq_off_png, data::button_eq_off_pngSize,
          ID::eqState, "eq", ID::thickness, ID::presence },
        // "ir state" names no parameter: the button's turnOff() writes nowhere.
        { data::button_ir_on_png, data::button_ir_on_pngSize, data::button_ir_off_png, data::button_ir_off_pngSize,
          "ir state", "ir", ID::irSelection, ID::irSelection },
        { data::button_P1_on_png, data::button_P1_on_pngSize, data::button_P1_off_png, data::button_P1_off_pngSize,
          ID::p1State, "p1", "preset selection", "preset selection" },
        { data::button_P2_on_png, data::button_P2_on_pngSize, data::button_P2_off_png, data::button_P2_off_pngSize,
          ID::p2State, "p2", "preset selection", "preset selection" },
        { data::button_P3_on_png, data::button_P3_on_pngSize, data::button_P3_off_png, data::button_P3_off_pngSize,
          ID::p3State, "p3", "preset selection", "preset selection" },
        { data::button_P4_on_png, data::button_P4_on_pngSize, data::button_P4_off_png, data::button_P4_off_pngSize,
          ID::p4State, "p4", "preset selection", "preset selection" },
        { data::button_P5_on_png, data::button_P5_on_pngSize, data::button_P5_off_png, data::button_P5_off_pngSize,
          ID::p5State, "p5", "preset selection", "preset selection" },
    } };
    return rows;
}

// Built in place: a button can be neither copied nor moved.
CustomButton makeButton (juce::AudioProcessorValueTreeState& state, SurfaceButton button)
{
    const auto& row = buttonRows()[(size_t) button];
    return CustomButton (state, row.litImage, row.litImageSize, row.unlitImage, row.unlitImageSize,
                         row.stateParameterId, row.shortName, row.parameterA, row.parameterB);
}

} // namespace

CentralComponents::CentralComponents (const void* largeDialData, int largeDialSize,
                                      EqAudioProcessor& owner,
                                      juce::AudioProcessorValueTreeState& state,
                                      const void* smallDialData, int smallDialSize)
    : factoryIrBox (&owner.factoryIrBox),
      customIrBox (&owner.customIrBox),
      reverbButton (makeButton (state, SurfaceButton::reverb)),
      gateButton (makeButton (state, SurfaceButton::gate)),
      gainButton (makeButton (state, SurfaceButton::gain)),
      eqButton (makeButton (state, SurfaceButton::eq)),
      irButton (makeButton (state, SurfaceButton::ir)),
      p1Button (makeButton (state, SurfaceButton::p1)),
      p2Button (makeButton (state, SurfaceButton::p2)),
      p3Button (makeButton (state, SurfaceButton::p3)),
      p4Button (makeButton (state, SurfaceButton::p4)),
      p5Button (makeButton (state, SurfaceButton::p5)),
      // The strip is built after the knobs, which only keep its address.
      mainKnob (largeDialData, largeDialSize, owner, state, &presetPanel, &knobNameLabel, &knobValueLabel),
      inputGainKnob (smallDialData, smallDialSize, owner, state, &presetPanel, &inputGainLabel, nullptr),
      outputGainKnob (smallDialData, smallDialSize, owner, state, &presetPanel, &outputGainLabel, nullptr),
      parameterState (state),
      processor (owner),
      presetPanel (*owner.presetManager, owner, knobNameLabel, knobValueLabel),
      isStandalone (juce::JUCEApplicationBase::isStandaloneApp())
{
    // The steps keep the children's order of addition, which is their order
    // on screen.
    wireButtons();
    addKnobs();
    addImpulseResponseGroup();
    addStripAndLabels();

    // The stored buttons are shown by restoreStoredButtons(), which the
    // editor calls once it is open.
    factoryIrBox->setLookAndFeel (&irLookAndFeel);
    customIrBox->setLookAndFeel (&irLookAndFeel);
    factoryIrBox->setWantsKeyboardFocus (false);
    customIrBox->setWantsKeyboardFocus (false);
}

void CentralComponents::wireButtons()
{
    // The order of these calls is the order of bottomButtons and presetSlotButtons.
    wireBottomButton (gainButton);
    wireBottomButton (gateButton);
    wireBottomButton (eqButton);
    wireBottomButton (irButton, *factoryIrBox, *customIrBox, nextIrButton, previousIrButton, customIrButton);
    wireBottomButton (reverbButton);

    for (auto* slotButton : { &p1Button, &p2Button, &p3Button, &p4Button, &p5Button })
        wirePresetSlotButton (*slotButton);
}

void CentralComponents::addKnobs()
{
    // The small knobs are attached for good; the large knob waits for the
    // first bottom-button click.
    addAndMakeVisible (mainKnob);
    addAndMakeVisible (inputGainKnob);
    inputGainKnob.parameterId = ID::inputGain;
    outputGainKnob.parameterId = ID::outputGain;
    inputGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameterState, ID::inputGain, inputGainKnob);
    addAndMakeVisible (outputGainKnob);
    outputGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameterState, ID::outputGain, outputGainKnob);
}

void CentralComponents::addImpulseResponseGroup()
{
    addAndMakeVisible (*factoryIrBox);
    addAndMakeVisible (*customIrBox);

    configureTextButton (nextIrButton, ">");
    configureTextButton (previousIrButton, "<");
    configureTextButton (customIrButton, "Custom IR");

    for (auto* textButton : { &previousIrButton, &nextIrButton, &customIrButton })
        textButton->setLookAndFeel (&irLookAndFeel);

    irBackdrop.setColour (juce::TextEditor::backgroundColourId, backdropColour);
    addAndMakeVisible (irBackdrop);
}

CentralComponents::Backdrop::Backdrop()
{
    setOpaque (true);
}

void CentralComponents::Backdrop::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));
    g.setColour (findColour (juce::TextEditor::outlineColourId));
    g.drawRect (getLocalBounds());
}

void CentralComponents::addStripAndLabels()
{
    // The group and the strip start hidden.
    addAndMakeVisible (presetPanel);
    setIrControlsVisible (false);
    presetPanel.setVisible (false);

    // Nor do the strip's buttons and lists, which a click would leave with
    // the focus: "Save" would open its dialog again at Return, a list its menu.
    for (auto* child : presetPanel.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            child->setWantsKeyboardFocus (false);

    for (auto* label : { &knobNameLabel, &knobValueLabel, &inputGainLabel, &outputGainLabel })
        addAndMakeVisible (*label);

    // The labels lie over their knobs: wheel, click and drag go through to
    // the knob underneath (or to the surface where no knob is).
    for (auto* label : { &knobNameLabel, &knobValueLabel, &inputGainLabel, &outputGainLabel })
        label->setInterceptsMouseClicks (false, false);

    inputGainLabel.setJustificationType (juce::Justification::centred);
    outputGainLabel.setJustificationType (juce::Justification::centred);
    knobNameLabel.setJustificationType (juce::Justification::centredBottom);
    knobValueLabel.setJustificationType (juce::Justification::centred);

    // After a delete, the labels that named the preset show the control again.
    presetPanel.showControlLabels = [this] {
        if (mainKnob.isVisible())
        {
            const juce::ScopedValueSetter<bool> onlyShown (mainKnob.showOnly, true);
            mainKnob.valueChanged();
        }
        else
        {
            knobNameLabel.setText (processor.lastTouchedIrBox->getText(), juce::dontSendNotification);
            knobValueLabel.setText ({}, juce::dontSendNotification);
        }
    };
}

CentralComponents::~CentralComponents()
{
    inputGainAttachment.reset();
    outputGainAttachment.reset();
    mainKnobAttachment.reset();

    processor.skipButtonRestore = false;

    // The lists outlive the surface: a later change must not call into it or
    // draw with its look-and-feel.
    for (auto* box : { factoryIrBox, customIrBox })
    {
        box->onChange = nullptr;
        box->setLookAndFeel (nullptr);
    }

    // irLookAndFeel is declared after these buttons and so dies before them.
    for (auto* textButton : { &previousIrButton, &nextIrButton, &customIrButton })
        textButton->setLookAndFeel (nullptr);
}

void CentralComponents::setIrControlsVisible (bool visible)
{
    for (juce::Component* control : { (juce::Component*) &nextIrButton, (juce::Component*) &previousIrButton,
                                      (juce::Component*) &customIrButton, (juce::Component*) factoryIrBox,
                                      (juce::Component*) customIrBox, (juce::Component*) &irBackdrop })
        control->setVisible (visible);
}

void CentralComponents::configureTextButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Return must not repeat the last click: no button of the editor keeps
    // the keyboard focus.
    button.setWantsKeyboardFocus (false);
    addAndMakeVisible (button);
}

void CentralComponents::resized()
{
    mainKnob.setBoundsRelative (units (placement::mainKnob.x), units (placement::mainKnob.y),
                                widthOf (mainKnob.pointerImage) - placement::mainKnobWidthTrim, heightOf (mainKnob.pointerImage));

    // At the table's corners, as large as their images.
    const auto placeButton = [] (CustomButton& button, size_t index) {
        const auto& corner = placement::buttons[index];
        button.setBoundsRelative (units (corner.x), units (corner.y), widthOf (button.onImage), heightOf (button.onImage));
    };

    placeButton (gainButton, 0);
    placeButton (gateButton, 1);
    placeButton (eqButton, 2);
    placeButton (irButton, 3);
    placeButton (reverbButton, 4);

    // The impulse-response group hangs centred above the ir button, from the
    // gate image's width.
    const double groupX = 0.5607142857142857 + ((double) gateButton.onImage.getWidth() / (double) designSize) / 2.0 - 0.11;
    const auto x0 = (float) groupX;
    const auto rowHeight = units (30.0f);

    irBackdrop.setBoundsRelative (x0, 0.62f, 0.23f, 0.13f);
    previousIrButton.setBoundsRelative (x0 + 0.01f, 0.63f, 0.03f, rowHeight);
    previousIrButton.setAlwaysOnTop (true);
    nextIrButton.setBoundsRelative (x0 + 0.045f + 0.14f + 0.005f, 0.63f, 0.03f, rowHeight);
    nextIrButton.setAlwaysOnTop (true);
    factoryIrBox->setBoundsRelative (x0 + 0.045f, 0.63f, 0.14f, rowHeight);
    customIrBox->setBoundsRelative (x0 + 0.045f, 0.67f, 0.14f, rowHeight);
    customIrBox->setAlwaysOnTop (true);
    customIrButton.setBoundsRelative (x0 + 0.045f, 0.71f, 0.14f, rowHeight);
    customIrButton.setAlwaysOnTop (true);
    factoryIrBox->setAlwaysOnTop (true);
    factoryIrBox->repaint();

    placeButton (p1Button, 5);
    placeButton (p2Button, 6);
    placeButton (p3Button, 7);
    placeButton (p4Button, 8);
    placeButton (p5Button, 9);

    const int stripHeight = juce::jmin (juce::roundToInt (0.05 * getHeight()), getHeight());
    presetPanel.setBounds (0, 0, getWidth(), stripHeight);

    const auto scaled = [this] (double height) { return (float) (height * centralScale); };

    const auto placeRelative = [] (juce::Component& component, placement::Fractions fractions) {
        component.setBoundsRelative (fractions.x, fractions.y, fractions.width, fractions.height);
    };

    mainKnob.hitCircleRadius = units (placement::bigKnobWellRadius) * (float) getWidth();

    placeRelative (knobNameLabel, placement::knobNameLabel);
    knobNameLabel.setFont (Gui::editorFont ("Impact", scaled (50.0)));
    placeRelative (knobValueLabel, placement::knobValueLabel);
    knobValueLabel.setFont (Gui::editorFont ("Impact", scaled (28.0)));

    const auto placeKnob = [] (CustomRotarySlider& knob, placement::DesignPoint corner) {
        knob.setBoundsRelative (units (corner.x), units (corner.y), widthOf (knob.pointerImage), heightOf (knob.pointerImage));
    };
    const auto placeGainLabel = [] (juce::Label& label, placement::DesignPoint corner) {
        label.setBoundsRelative (units (corner.x), units (corner.y), units (placement::gainLabelWidth),
                                 placement::gainLabelHeightFraction);
    };

    placeKnob (inputGainKnob, placement::inputKnob);
    placeGainLabel (inputGainLabel, placement::inputGainLabel);
    inputGainLabel.setFont (readoutFont (scaled (15.0)));
    placeKnob (outputGainKnob, placement::outputKnob);
    placeGainLabel (outputGainLabel, placement::outputGainLabel);
    outputGainLabel.setFont (readoutFont (scaled (15.0)));
}

//==============================================================================
// Bottom and preset-slot buttons.

void CentralComponents::wireBottomButton (CustomButton& button)
{
    addAndMakeVisible (button);
    button.onClick = [this, clicked = &button] { onBottomButtonClicked (clicked); };
    bottomButtons.add (&button);
}

void CentralComponents::wireBottomButton (CustomButton& button, juce::ComboBox& factoryBox, juce::ComboBox& customBox,
                                          juce::TextButton& next, juce::TextButton& previous, juce::TextButton& custom)
{
    wireBottomButton (button);

    factoryBox.onChange = [this, box = &factoryBox] { comboBoxChanged (box); };
    customBox.onChange = [this, box = &customBox] { comboBoxChanged (box); };

    for (auto* navigation : { &next, &previous, &custom })
        navigation->onClick = [this, navigation] { onIrNavigationClicked (navigation); };
}

void CentralComponents::wirePresetSlotButton (CustomButton& button)
{
    addAndMakeVisible (button);
    button.onClick = [this, clicked = &button] { onPresetSlotClicked (clicked); };
    presetSlotButtons.add (&button);
}

void CentralComponents::onBottomButtonClicked (CustomButton* clicked)
{
    const juce::ScopedLock stateAccess (processor.stateLock);

    for (auto* button : bottomButtons)
        if (button != clicked)
            button->turnOff();

    processor.selectedButtonName = clicked->shortName;

    const bool programmatic = processor.programmaticSelection;
    takeBottomButtonClick (clicked, programmatic);
    showControlsOf (clicked, programmatic);

    const int index = bottomButtons.indexOf (clicked);
    processor.mainKnobIndex = index;
    parameterState.state.setProperty (StateKey::lastBottomButton, index, nullptr);
}

void CentralComponents::takeBottomButtonClick (CustomButton* clicked, bool programmatic)
{
    const bool repeatClick = clicked->lit != 0;

    if (! repeatClick)
    {
        clicked->lit = 1;
        clicked->repaint();

        if (programmatic)
            clicked->currentParameter = processor.mainKnobParameterId;
        else
            processor.mainKnobParameterId = clicked->currentParameter;
    }
    else if (programmatic)
    {
        clicked->currentParameter = processor.mainKnobParameterId;
    }
    else if (processor.bottomButtonRestorePending)
    {
        // A repeat click before the editor's restore has run only ends it.
        processor.bottomButtonRestorePending = false;
    }
    else
    {
        clicked->currentParameter = clicked->currentParameter == clicked->parameterA ? clicked->parameterB
                                                                                     : clicked->parameterA;
        processor.mainKnobParameterId = clicked->currentParameter;

        // A second click on the gain button switches amplifiers; the re-attached
        // knob then selects the other amp's model at the same gain.
        if (clicked == &gainButton)
        {
            auto isAmp1 = parameterState.getParameterAsValue (ID::isAmp1);
            isAmp1 = ! (bool) isAmp1.getValue();
        }
    }
}

void CentralComponents::showControlsOf (CustomButton* clicked, bool programmatic)
{
    if (clicked == &irButton)
    {
        // The hidden knob stays attached to its last parameter.
        mainKnob.setVisible (false);
        setIrControlsVisible (true);

        if (! programmatic)
        {
            knobNameLabel.setText (processor.lastTouchedIrBox->getText(), juce::dontSendNotification);
            knobValueLabel.setText ({}, juce::dontSendNotification);
        }
    }
    else
    {
        mainKnob.parameterId = processor.mainKnobParameterId;
        mainKnobAttachment.reset();
        // The attachment runs the knob's value handler, which drives the audio
        // path and writes the labels.
        mainKnobAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameterState, processor.mainKnobParameterId, mainKnob);
        mainKnob.setVisible (true);
        setIrControlsVisible (false);
    }
}

void CentralComponents::onPresetSlotClicked (CustomButton* clicked)
{
    const juce::ScopedLock stateAccess (processor.stateLock);

    for (auto* button : presetSlotButtons)
        if (button != clicked)
            button->turnOff();

    const bool programmatic = processor.programmaticSelection;

    if (clicked->lit == 0)
    {
        clicked->lit = 1;
        clicked->repaint();

        if (! programmatic)
            selectSlotPreset (clicked, false);
    }
    else if (programmatic)
    {
    }
    else if (processor.presetButtonRestorePending)
    {
        processor.presetButtonRestorePending = false;
        selectSlotPreset (clicked, true);
    }
    else if (isStandalone || processor.skipButtonRestore)
    {
        processor.presetPanelVisible = ! processor.presetPanelVisible;
    }
    else
    {
        // A plug-in editor opened again: its first repeat click only re-arms
        // the strip toggle.
        processor.skipButtonRestore = true;
    }

    presetPanel.setVisible (processor.presetPanelVisible);

    const int index = presetSlotButtons.indexOf (clicked);
    processor.lastPresetSlot = index;
    parameterState.state.setProperty (StateKey::lastPresetButton, index, nullptr);
}

void CentralComponents::restoreStoredButtons()
{
    if (restoreStarted)
        return;
    restoreStarted = true;

    processor.bottomButtonRestorePending = false;
    processor.presetButtonRestorePending = false;

    const int slot = processor.lastPresetSlot;
    if (processor.isAsConstructed() && juce::isPositiveAndBelow (slot, presetSlotButtons.size()))
    {
        presetPanel.presetTargetSlot = slot + 1;
        presetPanel.choosePresetByName (processor.presetSlotNames[(size_t) slot]);

        // After the messages the preset has posted: messages run in the order
        // they were posted.
        juce::MessageManager::callAsync ([surface = juce::Component::SafePointer<CentralComponents> (this)] {
            if (surface != nullptr)
                surface->showStoredButtons();
        });
        return;
    }

    showStoredButtons();
}

void CentralComponents::showStoredButtons()
{
    // A flag that a click of an earlier editor left set would keep the labels empty.
    processor.programmaticSelection = false;

    const auto light = [] (const juce::Array<CustomButton*>& buttons, int index) {
        for (int i = 0; i < buttons.size(); ++i)
        {
            buttons[i]->lit = i == index ? 1 : 0;
            buttons[i]->repaint();
        }
    };

    if (juce::isPositiveAndBelow (processor.mainKnobIndex, bottomButtons.size()))
    {
        auto* stored = bottomButtons[processor.mainKnobIndex];
        light (bottomButtons, processor.mainKnobIndex);
        processor.selectedButtonName = stored->shortName;
        processor.mainKnobParameterId = stored->currentParameter;

        const juce::ScopedValueSetter<bool> onlyShown (mainKnob.showOnly, true);
        showControlsOf (stored, false);
    }

    if (juce::isPositiveAndBelow (processor.lastPresetSlot, presetSlotButtons.size()))
    {
        auto* stored = presetSlotButtons[processor.lastPresetSlot];
        light (presetSlotButtons, processor.lastPresetSlot);
        selectSlotPreset (stored, true);
        presetPanel.setVisible (processor.presetPanelVisible);
    }

    storedButtonsShown = true;
}

void CentralComponents::selectSlotPreset (CustomButton* button, bool quiet)
{
    const int slotIndex = presetSlotButtons.indexOf (button);
    if (slotIndex < 0)
        return;

    presetPanel.presetTargetSlot = slotIndex + 1;
    presetPanel.selectPresetByName (processor.presetSlotNames[(size_t) slotIndex], quiet);
}

void CentralComponents::clickButtonForSync (CustomButton* button)
{
    processor.programmaticSelection = true;
    button->triggerClick();
    selectSlotPreset (button, false);
}

//==============================================================================
// Impulse-response controls.

void CentralComponents::comboBoxChanged (juce::ComboBox* box)
{
    const juce::ScopedLock stateAccess (processor.stateLock);

    processor.lastTouchedIrBox = box;
    auto& state = parameterState.state;
    juce::String itemText;

    if (box == factoryIrBox)
    {
        state.setProperty (StateKey::lastTouchedDropdown, true, nullptr);

        const int id = factoryIrBox->getSelectedId();
        itemText = factoryIrBox->getItemText (id - 1);

        // The parameter before the hand-over, which stands while the parameter
        // keeps this value. The parameter limits the value to its range: "Off"
        // and the last factory ids leave 15, no selection 0.
        parameterState.getParameterAsValue (ID::irSelection) = id - 1;
        processor.handOverImpulseResponse (EqAudioProcessor::itemResponse (processor.factoryImpulseResponses, id));

        customIrBox->setSelectedId (customIrBox->getNumItems(), juce::dontSendNotification);
        state.setProperty (StateKey::lastIr, factoryIrBox->getSelectedId(), nullptr);
    }
    else if (box == customIrBox)
    {
        state.setProperty (StateKey::lastTouchedDropdown, false, nullptr);

        const int id = customIrBox->getSelectedId();
        itemText = customIrBox->getItemText (id - 1);
        processor.handOverImpulseResponse (processor.customImpulseResponse (id));

        // The cabinet is kept by its file, so that a restore or a preset finds
        // it wherever the folder lists it then.
        if (const auto file = processor.customImpulseResponseFile (id); file != juce::File())
        {
            state.setProperty (StateKey::customIr, file.getFullPathName(), nullptr);
            state.setProperty (StateKey::customIrId, id, nullptr);
        }

        factoryIrBox->setSelectedId (factoryIrBox->getNumItems(), juce::dontSendNotification);
        state.setProperty (StateKey::lastIr, customIrBox->getSelectedId() + factoryIrBox->getNumItems(), nullptr);
    }

    // The cabinet's name titles the knob only in the cabinet view: a list
    // told its choice again later (a preset's restore after a folder scan)
    // must not leave GAIN lit under a cabinet's name.
    if (! processor.programmaticSelection && irButton.lit != 0)
        knobNameLabel.setText (itemText, juce::dontSendNotification);
}

void CentralComponents::onIrNavigationClicked (juce::Button* button)
{
    const juce::ScopedLock stateAccess (processor.stateLock);

    const int factoryCount = factoryIrBox->getNumItems();
    const int customCount = customIrBox->getNumItems();
    const int factoryId = factoryIrBox->getSelectedId();
    const int customId = customIrBox->getSelectedId();
    const bool factoryTouchedLast = processor.lastTouchedIrBox == factoryIrBox;

    // Both lists form one ring: factory 1 ... 18, "Off", custom 1 ... n, "Off".
    // A custom list with no cabinet in it (no folder chosen yet, or none in
    // the folder) is left out of the ring: a step never lands on nothing.
    const bool customHasCabinets = customCount > 1;

    if (button == &nextIrButton)
    {
        if (factoryTouchedLast && factoryId != factoryCount)
            selectIrListItem (factoryIrBox, factoryId + 1);
        else if (factoryTouchedLast && customHasCabinets)
            selectIrListItem (customIrBox, 1);
        else if (factoryTouchedLast || customId == customCount || ! customHasCabinets)
            selectIrListItem (factoryIrBox, 1);
        else
            selectIrListItem (customIrBox, customId + 1);
    }
    else if (button == &previousIrButton)
    {
        if (factoryTouchedLast && factoryId != 1)
            selectIrListItem (factoryIrBox, factoryId - 1);
        else if (factoryTouchedLast && customHasCabinets)
            selectIrListItem (customIrBox, customCount);
        else if (factoryTouchedLast || customId == 1 || ! customHasCabinets)
            selectIrListItem (factoryIrBox, factoryCount);
        else
            selectIrListItem (customIrBox, customId - 1);
    }
    else if (button == &customIrButton)
    {
        irFileChooser = makeImpulseResponseChooser();
        irFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [this] (const juce::FileChooser& chooser) { loadChosenImpulseResponse (chooser); });
    }
}

// A list sends no change when it is asked for the item it already shows,
// and the change handler leaves the list not touched last at its "Off":
// stepping back from the first item of one list onto the other list's
// "Off" would stall there. The handler runs for such an item all the same.
void CentralComponents::selectIrListItem (juce::ComboBox* box, int id)
{
    if (box->getSelectedId() == id && box->indexOfItemId (id) >= 0)
    {
        juce::MessageManager::callAsync ([surface = juce::Component::SafePointer<CentralComponents> (this), box] {
            if (surface != nullptr)
                surface->comboBoxChanged (box);
        });
        return;
    }

    box->setSelectedId (id, juce::sendNotificationAsync);
}

std::unique_ptr<juce::FileChooser> CentralComponents::makeImpulseResponseChooser()
{
    return std::make_unique<juce::FileChooser> ("Select an Impulse Response File", juce::File(), "*.wav", true);
}

void CentralComponents::loadChosenImpulseResponse (const juce::FileChooser& chooser)
{
    loadChosenImpulseResponse (chooser.getResult());
}

void CentralComponents::loadChosenImpulseResponse (const juce::File& chosen)
{
    const juce::ScopedLock stateAccess (processor.stateLock);

    if (chosen.getFullPathName().isEmpty())
        return;

    // The folder is read on a worker thread; the file is selected once its
    // bank is in. The surface may be gone by then.
    processor.scanCustomIrFolder (chosen.getParentDirectory(),
                                  [surface = juce::Component::SafePointer<CentralComponents> (this), chosen] {
                                      if (surface != nullptr)
                                          surface->selectChosenImpulseResponse (chosen);
                                  });
}

void CentralComponents::selectChosenImpulseResponse (const juce::File& chosen)
{
    const auto baseName = chosen.getFileNameWithoutExtension();

    for (int index = 0; index < customIrBox->getNumItems(); ++index)
    {
        if (customIrBox->getItemText (index) != baseName)
            continue;

        const int id = customIrBox->getItemId (index);
        customIrBox->setSelectedId (id, juce::sendNotificationAsync);

        // The bank's own response of this file, built from the same path at
        // 48000 Hz and sized for the audio thread's blocks; the change handler
        // hands the same one over again.
        processor.handOverImpulseResponse (processor.customImpulseResponse (id));

        parameterState.state.setProperty (StateKey::customIr, chosen.getFullPathName(), nullptr);
        break;
    }

    factoryIrBox->setSelectedId (factoryIrBox->getNumItems(), juce::dontSendNotification);
}
