#include "gui/PresetPanel.h"

#include "gui/PresetFileName.h"
#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ToneBandGains.h"

namespace Gui
{
namespace
{

const juce::Colour panelColour { 0xff282828 };

// Entries 0 to 17 of every preset list are the factory presets.
const int factoryPresetCount = Service::factoryPresetNames.size();

// Inset of the strip's content and of each control within its slice, in pixels.
constexpr int panelInset = 4;

} // namespace

PresetPanel::PresetPanel (Service::PresetManager& presetManager, EqAudioProcessor& owner, juce::Label& knobNameLabel, juce::Label& knobValueLabel)
    : nameLabel (&knobNameLabel),
      valueLabel (&knobValueLabel),
      manager (&presetManager),
      processor (&owner)
{
    panelLookAndFeel.setColour (juce::ComboBox::backgroundColourId, panelColour);
    panelLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, panelColour);
    panelLookAndFeel.setColour (juce::TextButton::buttonColourId, panelColour);

    configureButton (saveButton, "Save");
    configureButton (deleteButton, "Delete");
    configureButton (previousButton, "<");
    configureButton (nextButton, ">");

    configureBox (factoryPresetBox, "Factory presets");
    configureBox (customPresetBox, "Custom presets");

    // Shows the current preset without applying it.
    loadPresetList (false, juce::dontSendNotification);

    for (juce::Component* control : { (juce::Component*) &factoryPresetBox, (juce::Component*) &customPresetBox,
                                      (juce::Component*) &saveButton, (juce::Component*) &deleteButton,
                                      (juce::Component*) &previousButton, (juce::Component*) &nextButton })
        control->setLookAndFeel (&panelLookAndFeel);
}

PresetPanel::~PresetPanel()
{
    for (auto* button : { &saveButton, &deleteButton, &previousButton, &nextButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }

    for (auto* box : { &factoryPresetBox, &customPresetBox })
    {
        box->removeListener (this);
        box->setLookAndFeel (nullptr);
    }

    // A dialog still open delivers no result once its chooser is gone, and a
    // refusal goes with the strip it speaks of.
    saveChooser.reset();
    if (refusal != nullptr)
        delete refusal.getComponent();
}

void PresetPanel::configureButton (juce::Button& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetPanel::configureBox (juce::ComboBox& box, const juce::String& textWhenNothingSelected)
{
    box.setTextWhenNothingSelected (textWhenNothingSelected);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (box);
    box.addListener (this);
}

void PresetPanel::resized()
{
    auto inner = getLocalBounds().reduced (panelInset);
    const auto width = (double) inner.getWidth();

    // Each slice is the truncated share of the inner width, never more than is left.
    const auto cut = [&inner, width] (double share) { return inner.removeFromLeft ((int) (width * share)); };

    const auto save = cut (0.2);
    const auto previous = cut (0.1);
    const auto factory = cut (0.2);
    const auto custom = cut (0.2);
    const auto next = cut (0.1);
    const auto remove = inner;

    saveButton.setBounds (save.reduced (panelInset));
    previousButton.setBounds (previous.reduced (panelInset));
    factoryPresetBox.setBounds (factory.reduced (panelInset));
    customPresetBox.setBounds (custom.reduced (panelInset));
    nextButton.setBounds (next.reduced (panelInset));
    deleteButton.setBounds (remove.reduced (panelInset));
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    const juce::ScopedLock stateAccess (processor->stateLock);

    if (button == &saveButton)
    {
        openSaveDialog();
    }
    else if (button == &previousButton || button == &nextButton)
    {
        // -1: nothing else loads, and the current preset stays shown.
        const auto index = button == &nextButton ? manager->stepToNextPreset() : manager->stepToPreviousPreset();
        if (index >= 0)
            selectPresetAtIndex (index, juce::sendNotificationAsync);
    }
    else if (button == &deleteButton)
    {
        deleteCurrentPreset();
    }
}

void PresetPanel::deleteCurrentPreset()
{
    const auto name = manager->currentPresetName();

    // Its file would come back at the next start; until then its name would
    // stay listed over whatever sound is playing.
    if (Service::factoryPresetNames.contains (name, true))
    {
        showMessage ("Preset not deleted",
                     name.quoted() + " is a factory preset, which cannot be deleted: Vexmire writes its factory presets "
                         + "again whenever it starts.",
                     false);
        return;
    }

    if (const auto removed = manager->removePresetFile (name); removed.failed())
    {
        showMessage ("Preset not deleted", removed.getErrorMessage() + "\n\n" + name.quoted() + " is still there.", false);
        return;
    }

    // Nothing may go on naming what is gone: a slot that recalled it now
    // recalls nothing, and the knob's labels show the control again.
    if (name.isNotEmpty())
    {
        for (auto& slotName : processor->presetSlotNames)
            if (slotName == name)
                slotName = {};

        if (nameLabel->getText() == name)
        {
            if (showControlLabels != nullptr)
                showControlLabels();
            else
                nameLabel->setText ({}, juce::dontSendNotification);
        }
    }

    loadPresetList (true, juce::dontSendNotification);
}

void PresetPanel::openSaveDialog()
{
    saveChooser = std::make_unique<juce::FileChooser> ("Please enter the name of the preset to save",
                                                       Service::presetDirectory,
                                                       "*." + Service::presetFileExtension,
                                                       true);
    // No overwrite warning. JUCE's own dialog (used when the desktop has no
    // native one) needs canSelectFiles to accept a file name at all.
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { saveChooserCallback (chooser); });
}

void PresetPanel::saveChooserCallback (const juce::FileChooser& chooser)
{
    const juce::ScopedLock stateAccess (processor->stateLock);

    saveChosenPreset (chooser.getResult());
}

void PresetPanel::showMessage (const juce::String& title, const juce::String& text, bool offerAnotherName)
{
    if (refusal != nullptr)
        delete refusal.getComponent();

    auto* window = new juce::AlertWindow (title, text, juce::MessageBoxIconType::WarningIcon, this);
    if (offerAnotherName)
    {
        window->addButton ("Choose another name", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    else
    {
        window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    }
    refusal = window;

    window->enterModalState (true, juce::ModalCallbackFunction::create ([strip = juce::Component::SafePointer<PresetPanel> (this)] (int choice) {
                                 if (strip != nullptr && choice == 1)
                                     strip->openSaveDialog();
                             }),
                             true);
}

void PresetPanel::saveChosenPreset (const juce::File& chosen)
{
    const auto name = presetNameFromChosenFile (chosen);

    // Refused before anything is written or applied: the sound to be saved
    // stays as it is while the user picks another name.
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
    {
        showMessage ("Preset not saved", problem, true);
        return;
    }

    auto state = processor->parameterState.state;
    state.setProperty (StateKey::irOption, processor->factoryIrBox.getSelectedId(), nullptr);
    state.setProperty (StateKey::customIrOption, processor->customIrBox.getSelectedId(), nullptr);
    state.setProperty (StateKey::currentMainKnobId, processor->mainKnobParameterId, nullptr);
    state.setProperty (StateKey::savedButton, processor->selectedButtonName, nullptr);
    state.setProperty (StateKey::irVisibility, processor->irVisible, nullptr);

    for (int slot = 0; slot < (int) processor->presetSlotNames.size(); ++slot)
        state.setProperty (StateKey::presetSlotNames[slot], processor->presetSlotNames[(size_t) slot], nullptr);

    // A cancelled dialog: the lists show the current preset again, but it is
    // not applied, which would throw away the changes the user meant to save.
    if (name.isEmpty())
    {
        loadPresetList (false, juce::dontSendNotification);
        return;
    }

    // The folder chosen in the dialog is ignored: presets live in the preset folder.
    if (const auto written = manager->writePresetFile (name); written.failed())
    {
        // The previous preset stays current and shown: the user must not
        // believe the sound is kept.
        showMessage ("Preset not saved", written.getErrorMessage() + "\n\n" + name.quoted() + " was not saved.", false);
        return;
    }

    // Refilling clears the selection first, so selecting the current preset
    // again is a change: the strip applies the just-saved preset at once.
    loadPresetList (false, juce::sendNotificationAsync);
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    const juce::ScopedLock stateAccess (processor->stateLock);

    processor->fadeInRequested = true;

    auto& other = box == &factoryPresetBox ? customPresetBox : factoryPresetBox;
    other.setSelectedId (0, juce::dontSendNotification);

    const auto name = box->getItemText (box->getSelectedItemIndex());
    manager->applyPresetFile (name);

    if (presetTargetSlot >= 1 && presetTargetSlot <= (int) processor->presetSlotNames.size())
        processor->presetSlotNames[(size_t) presetTargetSlot - 1] = name;

    applyLoadedPresetState();

    valueLabel->setText ({}, juce::dontSendNotification);
    nameLabel->setText (name, juce::dontSendNotification);
}

void PresetPanel::applyLoadedPresetState()
{
    auto& parameters = processor->parameterState;

    processor->restoreIrSelection ((int) parameters.state.getProperty (StateKey::irOption, 0),
                                   (int) parameters.state.getProperty (StateKey::customIrOption, 0));

    processor->selectAmpModel();

    parameters.state.setProperty (StateKey::currentMainKnobId, ID::ampGain, nullptr);
    processor->updateMainKnobSelection();

    processor->setToneBandsFromParameters();

    const bool factoryTouchedLast = parameters.state.getProperty (StateKey::lastTouchedDropdown, false);
    processor->lastTouchedIrBox = factoryTouchedLast ? &processor->factoryIrBox : &processor->customIrBox;
}

void PresetPanel::selectPresetAtIndex (int listIndex, juce::NotificationType notification)
{
    if (listIndex >= factoryPresetCount)
    {
        customPresetBox.setSelectedItemIndex (listIndex - factoryPresetCount, notification);
        factoryPresetBox.setSelectedId (0, juce::dontSendNotification);
    }
    else
    {
        factoryPresetBox.setSelectedItemIndex (listIndex, notification);
        customPresetBox.setSelectedId (0, juce::dontSendNotification);
    }
}

void PresetPanel::loadPresetList (bool clearSelection, juce::NotificationType notification)
{
    factoryPresetBox.clear (juce::dontSendNotification);
    const auto presetNames = manager->listPresetNames();
    const auto current = manager->currentPresetName();

    const auto [factoryPart, userPart] = Service::PresetManager::splitFactoryAndUserPresets (presetNames);
    factoryPresetBox.addItemList (factoryPart, 1);
    customPresetBox.clear (juce::dontSendNotification);
    customPresetBox.addItemList (userPart, 1);

    if (clearSelection)
    {
        factoryPresetBox.setSelectedId (0, juce::dontSendNotification);
        customPresetBox.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    selectPresetAtIndex (presetNames.indexOf (current), notification);
}

PresetPanel::PresetItem PresetPanel::findPresetItem (const juce::String& name)
{
    for (auto* box : { &factoryPresetBox, &customPresetBox })
        for (int index = 0; index < box->getNumItems(); ++index)
            if (box->getItemText (index) == name)
                return { box, index };

    return {};
}

void PresetPanel::selectPresetByName (const juce::String& name, bool quiet)
{
    const auto item = findPresetItem (name);
    if (item.box == nullptr)
        return;

    if (quiet)
    {
        auto& other = item.box == &factoryPresetBox ? customPresetBox : factoryPresetBox;
        item.box->setSelectedItemIndex (item.index, juce::dontSendNotification);
        other.setSelectedId (0, juce::dontSendNotification);
    }
    else
    {
        // The change handler clears the other list when it applies the preset.
        item.box->setSelectedItemIndex (item.index, juce::sendNotificationAsync);
    }
}

void PresetPanel::choosePresetByName (const juce::String& name)
{
    const auto item = findPresetItem (name);
    if (item.box == nullptr || item.box->getSelectedItemIndex() == item.index)
        return;

    item.box->setSelectedItemIndex (item.index, juce::dontSendNotification);
    comboBoxChanged (item.box);
}

} // namespace Gui
