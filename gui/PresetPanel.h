#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/CustomLookAndFeel.h"
#include "processor/PresetManager.h"

#include <functional>
#include <memory>

class EqAudioProcessor;

namespace Gui
{

// The preset strip across the top of the control surface: "Save", "<", the
// factory and the custom preset lists, ">" and "Delete". It is the preset
// manager's user interface: choosing a preset applies it, names the current
// preset slot after it, asks the audio path for its fade-in and brings the amp
// model, the tone bands and the impulse response (which follow only the
// editor) into line with the applied state.
//
// Message thread only. The manager, the processor and the two labels belong to
// others and outlive the strip. Its messages to the user refuse a name that
// cannot be saved, say why a save could not write, and refuse a delete.
class PresetPanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    PresetPanel (Service::PresetManager& manager, EqAudioProcessor& processor, juce::Label& nameLabel, juce::Label& valueLabel);
    ~PresetPanel() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    // Applies the chosen preset (fade-in, slot name, applyLoadedPresetState).
    void comboBoxChanged (juce::ComboBox* box) override;

    // Selects the item named `name` (factory list first). Quiet shows it
    // without applying; otherwise the selection notifies asynchronously and
    // the change handler applies it. An unknown name does nothing.
    void selectPresetByName (const juce::String& name, bool quiet);

    // Chooses the item named `name` (factory list first) and applies it now,
    // as a choice in the list does. An unknown name, or the item already
    // selected, does nothing.
    void choosePresetByName (const juce::String& name);

    // Refills both lists from the manager. clearSelection leaves both without
    // a selection; otherwise the current preset is selected with `notification`.
    void loadPresetList (bool clearSelection, juce::NotificationType notification);

    // Selects list entry listIndex (0 to 17 factory, from 18 custom) and clears
    // the other list silently; -1 clears the factory list with `notification`.
    void selectPresetAtIndex (int listIndex, juce::NotificationType notification);

    // After a preset has been applied: impulse response, amp model, main-knob
    // target, tone band gains and the last-touched impulse-response list follow it.
    void applyLoadedPresetState();

    // The save dialog's completion: records the user-interface state in the
    // tree, writes the preset named after `chosen` into the preset folder
    // (whatever folder was chosen) and refills the lists. A cancelled dialog
    // (no file) writes nothing. A name that cannot be saved (presetNameProblem:
    // a path separator, a factory preset's name, a blank name, no possible
    // file name) changes nothing at all and is refused with a message, from
    // which the user may open the save dialog again. A save that cannot write
    // says why in a message and keeps the previous preset current.
    void saveChosenPreset (const juce::File& chosen);
    void saveChooserCallback (const juce::FileChooser& chooser);

    // The save dialog, asynchronous; it replaces one still open.
    void openSaveDialog();

    // The message that refuses a save or a delete, while it is shown. For a
    // name that cannot be saved its "Choose another name" opens the save
    // dialog again; a save that could not write, and a delete, have "OK".
    juce::Component::SafePointer<juce::AlertWindow> refusal;

    // Writes the knob's labels as the control surface shows them, once the
    // preset they named is deleted. Set by the surface; when empty the name
    // label is cleared instead.
    std::function<void()> showControlLabels;

    int presetTargetSlot = 1; // 1 to 5: the slot named after the next preset chosen in a list

    CustomLookAndFeel panelLookAndFeel;
    juce::Label* nameLabel;
    juce::Label* valueLabel;

    juce::TextButton saveButton, deleteButton, previousButton, nextButton;
    juce::ComboBox factoryPresetBox, customPresetBox;

    Service::PresetManager* manager;
    std::unique_ptr<juce::FileChooser> saveChooser; // the open or last save dialog
    EqAudioProcessor* processor;

private:
    struct PresetItem
    {
        juce::ComboBox* box = nullptr; // null: no item has the name
        int index = -1;
    };
    PresetItem findPresetItem (const juce::String& name);

    void showMessage (const juce::String& title, const juce::String& text, bool offerAnotherName);

    // "Delete": refused with a message for a factory preset and for a file
    // that stays; otherwise the preset goes, and no slot or label names it.
    void deleteCurrentPreset();

    void configureButton (juce::Button& button, const juce::String& text);
    void configureBox (juce::ComboBox& box, const juce::String& textWhenNothingSelected);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};

} // namespace Gui
