#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/CustomButton.h"
#include "gui/CustomLookAndFeel1.h"
#include "gui/CustomRotarySlider.h"
#include "gui/PresetPanel.h"

#include <memory>
#include <vector>

class EqAudioProcessor;

namespace dsp
{
class ImpulseResponse;
}

// The control surface that fills the editor window: the large knob with its
// two labels, the five bottom buttons that choose what the large knob edits,
// the five preset-slot buttons, the input and output knobs with their value
// labels, the impulse-response group (the processor's two selector lists, "<",
// ">", "Custom IR" and a dark backdrop) and the preset strip. It paints
// nothing itself.
//
// Message thread only. The processor and its parameter state outlive the
// surface; so do the two impulse-response lists, which the processor owns and
// the surface only shows: its destructor takes its callbacks and its
// look-and-feel off them.
class CentralComponents : public juce::Component,
                          public juce::ComboBox::Listener
{
public:
    // The dials are embedded PNG data (the large and the small knob's pointer).
    CentralComponents (const void* largeDialData, int largeDialSize,
                       EqAudioProcessor& processor,
                       juce::AudioProcessorValueTreeState& parameterState,
                       const void* smallDialData, int smallDialSize);
    ~CentralComponents() override;

    // Proportional layout of every child; the label fonts follow centralScale.
    void resized() override;

    // A selection in one of the impulse-response lists: hands its impulse
    // response to the audio path (or switches the stage off), sets the other
    // list to "Off" and records the choice in the state. Reached only through
    // the lists' onChange callbacks, never as a registered listener.
    void comboBoxChanged (juce::ComboBox* box) override;

    // Shows or hides "<", ">", "Custom IR", both lists and the backdrop; not the knob.
    void setIrControlsVisible (bool visible);
    void configureTextButton (juce::TextButton& button, const juce::String& text);

    //==============================================================================
    // The bottom and preset-slot buttons.

    // Adds the button, makes its click run onBottomButtonClicked and appends it
    // to bottomButtons. The ir button's call also wires the two lists and the
    // three impulse-response buttons.
    void wireBottomButton (CustomButton& button);
    void wireBottomButton (CustomButton& button, juce::ComboBox& factoryBox, juce::ComboBox& customBox,
                           juce::TextButton& next, juce::TextButton& previous, juce::TextButton& custom);
    void wirePresetSlotButton (CustomButton& button);

    // Click handlers. A click is programmatic when the processor's
    // programmaticSelection is set when it arrives: the handlers then adopt
    // the processor's state instead of writing it.
    void onBottomButtonClicked (CustomButton* clicked);
    void onPresetSlotClicked (CustomButton* clicked);

    // Shows the processor's stored bottom button and preset slot lit, the
    // large knob on that button's first parameter and the slot's preset named
    // in the strip, the strip shown as the processor says, and changes nothing
    // else: no parameter, no preset, no part of the sound. The editor calls it
    // once, right after it opens; later calls do nothing. It also ends the
    // first editor's restore (both restore-pending flags).
    //
    // Only a processor that nothing has changed since it was built
    // (EqAudioProcessor::isAsConstructed) first recalls the slot's preset, as
    // the program's first start always has; the buttons are then shown once
    // what the preset sets off (the main-knob update's click, the impulse
    // response's list change) has arrived, so every first start ends the same.
    // An index outside 0 to 4 shows nothing of its set.
    void restoreStoredButtons();
    // True once restoreStoredButtons() has shown the stored buttons.
    bool hasRestoredButtons() const { return storedButtonsShown; }

    // For p1Button to p5Button: makes the slot the strip's target and selects
    // the slot's preset (quiet: shown, not applied). Other buttons: nothing.
    void selectSlotPreset (CustomButton* button, bool quiet);

    // A click made by code: sets programmaticSelection and posts a click.
    void clickButtonForSync (CustomButton* button);

    //==============================================================================
    // The impulse-response buttons.

    // ">" and "<" step through both lists as one ring; "Custom IR" opens the
    // file chooser.
    void onIrNavigationClicked (juce::Button* button);
    std::unique_ptr<juce::FileChooser> makeImpulseResponseChooser();

    // The chooser's completion: rebuilds the custom list from the chosen WAV
    // file's folder and, once that scan has completed, selects the file in it.
    // A cancelled chooser (no file) changes nothing.
    void loadChosenImpulseResponse (const juce::FileChooser& chooser);
    void loadChosenImpulseResponse (const juce::File& chosen);

    //==============================================================================
    // Members, in construction order.

    juce::ComboBox* factoryIrBox; // the processor's; not owned
    juce::ComboBox* customIrBox; // the processor's; not owned

    juce::TextButton nextIrButton, previousIrButton, customIrButton;
    juce::Label knobNameLabel, knobValueLabel, inputGainLabel, outputGainLabel;

    double centralScale = 0.75; // multiplies the label font heights; written by the editor

    CustomButton reverbButton, gateButton, gainButton, eqButton, irButton;
    CustomButton p1Button, p2Button, p3Button, p4Button, p5Button;

    CustomRotarySlider mainKnob, inputGainKnob, outputGainKnob;

    juce::AudioProcessorValueTreeState& parameterState;
    EqAudioProcessor& processor;

    Gui::PresetPanel presetPanel;

    juce::Array<CustomButton*> bottomButtons; // gain 0, gate 1, eq 2, ir 3, reverb 4
    juce::Array<CustomButton*> presetSlotButtons; // p1 0 to p5 4

    std::unique_ptr<juce::FileChooser> irFileChooser; // the open or last impulse-response chooser

    bool isStandalone;

    CustomLookAndFeel1 irLookAndFeel;

    // The dark panel behind the impulse-response group, drawn as an empty
    // text editor draws itself: its background colour and a one-pixel outline
    // in the text editor's outline colour. Not a text editor: one of those
    // has the desktop poll the mouse ten times a second and blinks a caret
    // for as long as it exists.
    class Backdrop : public juce::Component
    {
    public:
        Backdrop();
        void paint (juce::Graphics& g) override;
    };
    Backdrop irBackdrop;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mainKnobAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputGainAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputGainAttachment;

private:
    // The constructor's steps, in the order they add the children.
    void wireButtons();
    void addKnobs();
    void addImpulseResponseGroup();
    void addStripAndLabels();

    // The second half of restoreStoredButtons(): lights the stored buttons
    // without writing any parameter and attaches the knob only to show it.
    void showStoredButtons();
    bool restoreStarted = false;
    bool storedButtonsShown = false;

    // The steps of a bottom-button click: the button's own state and the
    // knob's parameter, then the knob or the impulse-response group shown.
    void takeBottomButtonClick (CustomButton* clicked, bool programmatic);
    void showControlsOf (CustomButton* clicked, bool programmatic);

    // Selects list item id of box for the ring's step, running the change
    // handler also when the list shows that item already.
    void selectIrListItem (juce::ComboBox* box, int id);

    // Selects the chosen file in the custom list and the factory list's "Off".
    void selectChosenImpulseResponse (const juce::File& chosen);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentralComponents)
};
