#include "gui/AudioSettingsPanel.h"

namespace
{
// More than the selector's rows ever take: it lays out its MIDI input list
// from the height it has, then shrinks to its rows.
constexpr int selectorRoom = 3000;
} // namespace

const juce::String AudioSettingsPanel::noDeviceText =
    "No audio device was found. Choose an output and an input below; the controls work without one.";

AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, std::optional<juce::Value> muteInput)
    : deviceSelector (deviceManager, 0, 2, 0, 2, true, true, true, true),
      noDeviceNotice ("noDevice", noDeviceText),
      muteLabel ("Feedback Loop:", "Feedback Loop:"),
      muteButton ("Mute audio input"),
      devices (deviceManager)
{
    addAndMakeVisible (deviceSelector);
    addChildComponent (noDeviceNotice);
    noDeviceNotice.setJustificationType (juce::Justification::centredLeft);
    noDeviceNotice.setMinimumHorizontalScale (1.0f);

    if (muteInput.has_value())
    {
        muteButton.setClickingTogglesState (true);
        muteButton.getToggleStateValue().referTo (*muteInput);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteButton, true);
    }

    // The selector places its rows in resized() but does not lay itself out
    // again when one of them grows by itself, as its device panel does for
    // "Show advanced settings...": the panel watches its children for it.
    deviceSelector.addComponentListener (this);
    watchSelectorChildren();

    devices.addChangeListener (this);
    noDeviceNotice.setVisible (devices.getCurrentAudioDevice() == nullptr);
}

AudioSettingsPanel::~AudioSettingsPanel()
{
    devices.removeChangeListener (this);
    deviceSelector.removeComponentListener (this);
    for (auto* child : deviceSelector.getChildren())
        child->removeComponentListener (this);
}

int AudioSettingsPanel::noticeRowHeight() const
{
    if (! showsNoDeviceNotice())
        return 0;

    const int itemHeight = deviceSelector.getItemHeight();
    return 2 * itemHeight + itemHeight / 2;
}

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
    const int itemHeight = deviceSelector.getItemHeight();

    if (showsNoDeviceNotice())
    {
        // Two lines of text, from the left edge of the selector's labels.
        const auto row = area.removeFromTop (noticeRowHeight());
        noDeviceNotice.setBounds (row.getX() + itemHeight / 2, itemHeight / 2, row.getWidth() - itemHeight, 2 * itemHeight);
    }

    if (hasMuteSwitch())
    {
        // The switch's row lines up with the selector's rows: label on the
        // left, switch from 35 % of the width, half a row of space around it.
        const auto row = area.removeFromTop (muteRowHeight());
        muteButton.setBounds (row.proportionOfWidth (0.35f), row.getY() + itemHeight / 2, row.proportionOfWidth (0.6f), itemHeight);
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
    {
        const juce::ScopedValueSetter<bool> scope (laying, true);
        deviceSelector.setBounds (0, rowsAboveSelector(), getWidth(), selectorRoom);
    }

    // The same size still places the rows above the selector again: the
    // notice may have come or gone.
    const int height = deviceSelector.getHeight() + rowsAboveSelector();
    if (height == getHeight())
        resized();
    else
        setSize (getWidth(), height);
}

void AudioSettingsPanel::watchSelectorChildren()
{
    // The listener list keeps each listener once.
    for (auto* child : deviceSelector.getChildren())
        child->addComponentListener (this);
}

void AudioSettingsPanel::componentChildrenChanged (juce::Component& component)
{
    if (&component == &deviceSelector)
        watchSelectorChildren();
}

void AudioSettingsPanel::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A row that has grown or shrunk by itself. Later, not here: this may be
    // the middle of the selector's own layout.
    if (wasResized && ! laying && &component != &deviceSelector)
        triggerAsyncUpdate();
}

void AudioSettingsPanel::handleAsyncUpdate()
{
    fitToSelector();
}

void AudioSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showDeviceState();
}

void AudioSettingsPanel::showDeviceState()
{
    const bool noDevice = devices.getCurrentAudioDevice() == nullptr;
    if (noDevice == showsNoDeviceNotice())
        return;

    noDeviceNotice.setVisible (noDevice);
    fitToSelector();
}
