#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/CentralComponents.h"
#include "gui/CustomLookAndFeel1.h"
#include "gui/ClipIndicator.h"
#include "gui/HorizontalMeter.h"
#include "gui/HoverImageButton.h"
#include "processor/MainKnobTarget.h"

class EqAudioProcessor;

// The system's one editor window, built by EqAudioProcessor::createEditor()
// each time the editor opens. A fixed 980 × 980 design shown at scale 0.75 or
// 1.0: it paints the background art and the fixed knob bodies, hosts the
// control surface behind everything else, and above it the level meters, their
// clip lamps, the resize button and, in the standalone program only, the
// settings button that opens the audio device settings.
//
// A 10 ms timer feeds the meters and lamps; its first tick has the control
// surface show the stored bottom and preset-slot buttons, which changes
// nothing of the sound (CentralComponents::restoreStoredButtons).
//
// Message thread only. The host or the standalone shell owns the editor; the
// processor outlives it.
class EqAudioProcessorEditor : public juce::AudioProcessorEditor,
                               public MainKnobTarget,
                               public juce::Timer,
                               public juce::Button::Listener,
                               private juce::ChangeListener
{
public:
    EqAudioProcessorEditor (EqAudioProcessor& owner, juce::AudioProcessorValueTreeState& state);
    ~EqAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void selectMainKnobButton (int index) override;

    class ResizeButton : public HoverImageButton
    {
    public:
        ResizeButton();
    };

    class SettingsButton : public HoverImageButton
    {
    public:
        SettingsButton();
    };

    // Members in construction order; the attachments and listeners of the
    // children go before the children do.
    double editorScale;
    CustomLookAndFeel1 settingsLookAndFeel; // content of the audio settings dialog
    const int designWidth = 980;
    const int designHeight = 980;
    juce::AudioProcessorValueTreeState& parameterState;
    // The tree as it stood when the editor was built: a preset or a restored
    // host state replaces the live tree, this handle keeps the old one.
    juce::ValueTree stateTree;
    EqAudioProcessor& audioProcessor;

    Gui::HorizontalMeter inputLevelMeter;
    Gui::HorizontalMeter outputLevelMeter;
    Gui::clipIndicator inputClipLamp;
    Gui::clipIndicator outputClipLamp;

    // Refilled from the image cache by every paint, so the decoded images stay
    // referenced while the editor is open.
    juce::Image backgroundImage;
    juce::Image lightLinesImage;
    juce::Image bigKnobBodyImage;
    juce::Image inputKnobBodyImage;
    juce::Image outputKnobBodyImage;

    // The processor's updateMainKnobSelection() reaches the surface through
    // selectMainKnobButton().
    CentralComponents centralComponents;

    ResizeButton resizeButton;
    SettingsButton settingsButton; // a child in the standalone program only

    // Standalone only: shown while the shell has no audio device open, with
    // where to choose one. The controls work all the same.
    juce::Label noDeviceNotice;
    static const juce::String noDeviceText;

private:
    void toggleScale();
    void openAudioSettings();

    // The shell's device manager, found once the standalone window is on the
    // desktop; the notice follows its changes.
    void watchAudioDevices();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showAudioDeviceState();
    juce::AudioDeviceManager* audioDevices = nullptr;

    // The timer ticks every 10 ms while there is a signal to show or buttons
    // to restore; with none every 50 ms, so that the meters follow a signal
    // within that, and every 250 ms while the window cannot be seen.
    void chooseTickRate (bool silent);
    static constexpr int tickMs = 10;
    static constexpr int restingTickMs = 50;
    static constexpr int hiddenTickMs = 250;
    static constexpr int rateCheckMs = 250;
    int ticksUntilRateCheck = rateCheckMs / tickMs;

    // The settings dialog, while it is open; closed with the editor so that it
    // never draws with a look-and-feel that has gone.
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqAudioProcessorEditor)
};
