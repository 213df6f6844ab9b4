#include "gui/AudioSettingsPanel.h"

AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, std::optional<juce::Value> muteInput)
    : deviceSelector (deviceManager, 0, 2, 0, 2, true, true, true, true),
      muteLabel ("Feedback Loop:", "Feedback Loop:"),
      muteButton ("Mute audio input")
{
    addAndMakeVisible (deviceSelector);

    if (muteInput.has_value())
    {
        muteButton.setClickingTogglesState (true);
        muteButton.getToggleStateValue().referTo (*muteInput);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteButton, true);
    }
}

AudioSettingsPanel::~AudioSettingsPanel() = default;

int AudioSettingsPanel::muteRowHeight() const
{
    if (! hasMuteSwitch())
        return 0;

    const int itemHeight = deviceSelector.getItemHeight();
    return itemHeight + itemHeight / 2;
}

void AudioSettingsPanel::resized()
{
    const juce::ScopedValueSetter<bool> scope (laying, true);
    auto area = getLocalBounds();

    if (hasMuteSwitch())
    {
        // The switch's row lines up with the selector's rows: label on the
        // left, switch from 35 % of the width, half a row of space around it.
        const int itemHeight = deviceSelector.getItemHeight();
        const auto row = area.removeFromTop (muteRowHeight());
        muteButton.setBounds (row.proportionOfWidth (0.35f), itemHeight / 2, row.proportionOfWidth (0.6f), itemHeight);
    }

    deviceSelector.setBounds (area);
}

void AudioSettingsPanel::childBoundsChanged (juce::Component* child)
{
    // The selector fits its own height to the controls that the devices need,
    // also later, when another device type or device is chosen.
    if (! laying && child == &deviceSelector)
        fitToSelector();
}

void AudioSettingsPanel::fitToSelector()
{
    setSize (getWidth(), deviceSelector.getHeight() + muteRowHeight());
}
