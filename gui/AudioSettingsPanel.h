#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The content of the standalone program's audio settings dialog: the device
// selector and, above it, the shell's "Mute audio input" switch, labelled
// "Feedback Loop:" as in the shell's own settings dialog. The switch is there
// only when the shell mutes the input to avoid a feedback loop (its banner
// then says so); it reads and writes the shell's mute value, so the banner
// goes and comes with it. The panel keeps its height fitted to the selector's.
// Message thread only; the device manager and the mute value outlive the panel.
class AudioSettingsPanel : public juce::Component
{
public:
    // muteInput: the shell's mute value, or none for a panel without the switch.
    AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, std::optional<juce::Value> muteInput);
    ~AudioSettingsPanel() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    // Takes the height that the selector has chosen for the width it was
    // given, plus the switch's row. Call once after the first setSize.
    void fitToSelector();

    bool hasMuteSwitch() const { return muteButton.isVisible(); }

    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel;
    juce::ToggleButton muteButton;

private:
    // The height of the switch's row and of the gap under it; 0 without the switch.
    int muteRowHeight() const;

    bool laying = false; // set while resized() places the selector

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};
