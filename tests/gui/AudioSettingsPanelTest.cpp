#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "gui/AudioSettingsPanel.h"
#include "tests/support/MessageLoop.h"

#include <optional>

namespace
{
// The panel over a device manager that has opened no device, as in a
// program that found none.
class AudioSettingsPanelTest : public ::testing::Test
{
protected:
    std::unique_ptr<AudioSettingsPanel> openPanel (std::optional<juce::Value> muteInput)
    {
        auto panel = std::make_unique<AudioSettingsPanel> (deviceManager, muteInput);
        panel->setSize (500, 550);
        panel->fitToSelector();
        return panel;
    }

    // A click as a user makes it: posted, then delivered by the message loop.
    static bool clickAndWaitFor (juce::Button& button, const juce::Value& value, bool expected)
    {
        button.triggerClick();
        return vexmire::test::runMessageLoopUntil ([&] { return (bool) value.getValue() == expected; });
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioDeviceManager deviceManager;
};

TEST_F (AudioSettingsPanelTest, theSwitchReadsAndWritesTheShellsMuteValue)
{
    juce::Value muted (true);
    const auto panel = openPanel (muted);

    ASSERT_TRUE (panel->hasMuteSwitch());
    EXPECT_EQ (panel->muteButton.getButtonText(), "Mute audio input");
    EXPECT_EQ (panel->muteLabel.getText(), "Feedback Loop:");
    EXPECT_TRUE (panel->muteButton.getToggleState());

    // A click unmutes, the next mutes again.
    EXPECT_TRUE (clickAndWaitFor (panel->muteButton, muted, false));
    EXPECT_TRUE (clickAndWaitFor (panel->muteButton, muted, true));

    // The banner's own "Settings..." or the shell may change it too.
    muted = false;
    EXPECT_FALSE (panel->muteButton.getToggleState());

    // One row and half a row of space above the selector, whose height fits its controls.
    const int itemHeight = panel->deviceSelector.getItemHeight();
    EXPECT_EQ (panel->deviceSelector.getY(), itemHeight + itemHeight / 2);
    EXPECT_EQ (panel->getHeight(), panel->deviceSelector.getBottom());
    EXPECT_LT (panel->getHeight(), 550);
    EXPECT_EQ (panel->muteButton.getBounds(), juce::Rectangle<int> (175, itemHeight / 2, 300, itemHeight));
}

TEST_F (AudioSettingsPanelTest, withoutAMuteValueThereIsNoSwitch)
{
    const auto panel = openPanel (std::nullopt);

    EXPECT_FALSE (panel->hasMuteSwitch());
    EXPECT_FALSE (panel->muteLabel.isVisible());
    EXPECT_EQ (panel->deviceSelector.getY(), 0);
    EXPECT_EQ (panel->getHeight(), panel->deviceSelector.getHeight());
}
} // namespace
