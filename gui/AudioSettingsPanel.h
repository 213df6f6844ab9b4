#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The content of the standalone program's audio settings dialog: the device
// selector and, above it, the shell's "Mute audio input" switch, labelled
// "Feedback Loop:" as in the shell's own settings dialog. The switch is there
// only when the shell mutes the input to avoid a feedback loop (its banner
// then says so); it reads and writes the shell's mute value, so the banner
// goes and comes with it. While no audio device is open a line at the top says
// so and where to choose one.
//
// The panel keeps its height fitted to the selector's, also when the selector
// grows by itself ("Show advanced settings...", another device type), so that
// no row of the selector is drawn over another and the dialog grows with it.
// Message thread only; the device manager and the mute value outlive the panel.
class AudioSettingsPanel : public juce::Component,
                           private juce::ComponentListener,
                           private juce::ChangeListener,
                           private juce::AsyncUpdater
{
public:
    // muteInput: the shell's mute value, or none for a panel without the switch.
    AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, std::optional<juce::Value> muteInput);
    ~AudioSettingsPanel() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    // Lays the selector out with all the room its rows want and takes its
    // height, plus the rows above it. Call once after the first setSize.
    void fitToSelector();

    bool hasMuteSwitch() const { return muteButton.isVisible(); }
    bool showsNoDeviceNotice() const { return noDeviceNotice.isVisible(); }

    static const juce::String noDeviceText;

    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label noDeviceNotice;
    juce::Label muteLabel;
    juce::ToggleButton muteButton;

private:
    // The heights of the notice's and the switch's rows, each with the gap
    // under it; 0 for a row not shown.
    int noticeRowHeight() const;
    int muteRowHeight() const;
    int rowsAboveSelector() const { return noticeRowHeight() + muteRowHeight(); }

    void watchSelectorChildren();
    void componentChildrenChanged (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void showDeviceState();

    juce::AudioDeviceManager& devices;
    bool laying = false; // set while the panel places or fits the selector

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};
