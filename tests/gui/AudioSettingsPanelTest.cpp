/*
 * Tests the audio settings panel over a JUCE device manager that has either opened no device or
 * opened a fake device from a device type the fixture registers. The fixture builds the panel at
 * 500 by 550 and then lets it fit its selector. Clicks are posted and delivered by the message
 * loop, as a user's would be. Free helpers walk the component tree, collect visible controls as
 * rows and map them into panel coordinates. They report any row that leaves the panel or
 * intersects another, and the layout tests expect that report to be empty. A parameterised suite
 * shows and hides the advanced settings with and without the mute switch.
 */
#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "gui/AudioSettingsPanel.h"
#include "tests/support/MessageLoop.h"

#include <optional>
#include <vector>

namespace
{
// A device that opens with whatever it is asked for and never calls back:
// enough for the selector to show every row a real device gives it (channel
// lists, sample rate, buffer size).
class TestDevice : public juce::AudioIODevice
{
public:
    // The type name matches the one TestDeviceType is constructed with.
    TestDevice() : juce::AudioIODevice ("Test Device", "Test Devices") {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "Input 1", "Input 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    // Any channel masks are accepted and kept, so the active-channel getters report back what the
    // manager asked for. A rate or size of zero or less falls back to 48000 Hz or 256 samples, the
    // fields' starting values. The empty string returned means no error.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate > 0.0 ? rate : 48000.0;
        bufferSize = size > 0 ? size : 256;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is only kept and told that the device is about to start; nothing ever calls it
    // with audio, so isPlaying just reports whether a callback is held.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        callback = newCallback;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    // The held callback is told it stopped before it is dropped, so a second stop does nothing.
    void stop() override
    {
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class TestDeviceType : public juce::AudioIODeviceType
{
public:
    TestDeviceType() : juce::AudioIODeviceType ("Test Devices") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Test Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // There is one device name, so any non-null device is index 0.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The names are ignored and a new device is made on every call; ownership passes to the
    // caller.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new TestDevice(); }
};

// The panel over a device manager that has opened no device, as in a
// program that found none, or over one that has opened the test device.
class AudioSettingsPanelTest : public ::testing::Test
{
protected:
    // Passing std::nullopt gives a panel without the mute switch. The 500 by 550 size comes first,
    // so the tests can check that fitToSelector shrank the panel below 550.
    std::unique_ptr<AudioSettingsPanel> openPanel (std::optional<juce::Value> muteInput)
    {
        auto panel = std::make_unique<AudioSettingsPanel> (deviceManager, muteInput);
        panel->setSize (500, 550);
        panel->fitToSelector();
        return panel;
    }

    void openTestDevice()
    {
        // Initialise with two inputs, two outputs and no saved state; an empty error string means
        // the test device opened. A failed ASSERT here returns only from this helper, not from the
        // calling test.
        deviceManager.addAudioDeviceType (std::make_unique<TestDeviceType>());
        ASSERT_EQ (deviceManager.initialise (2, 2, nullptr, false), juce::String());
        ASSERT_NE (deviceManager.getCurrentAudioDevice(), nullptr);
    }

    // A click as a user makes it: posted, then delivered by the message loop.
    static bool clickAndWaitFor (juce::Button& button, const juce::Value& value, bool expected)
    {
        // The result is whatever runMessageLoopUntil reports for the value reaching the expected
        // state; the callers expect true.
        button.triggerClick();
        return vexmire::test::runMessageLoopUntil ([&] { return (bool) value.getValue() == expected; });
    }

    // Declared before deviceManager, so JUCE is initialised before the manager is built and shut
    // down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioDeviceManager deviceManager;
};

// The rows of the panel: its own controls, the selector's and those of the
// selector's device panel, each where it lies in the panel. Boxes, lists and
// buttons are rows of their own; their insides are not.
std::vector<juce::Component*> rowsOf (AudioSettingsPanel& panel)
{
    std::vector<juce::Component*> rows;
    const auto isControl = [] (juce::Component* c) {
        return dynamic_cast<juce::ComboBox*> (c) != nullptr || dynamic_cast<juce::ListBox*> (c) != nullptr
               || dynamic_cast<juce::Button*> (c) != nullptr || dynamic_cast<juce::Label*> (c) != nullptr;
    };
    // A std::function lets the lambda call itself. Hidden or empty-bounded children are skipped
    // together with everything inside them. Controls become rows without being searched further,
    // and any other component is searched through.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || child->getBounds().isEmpty())
                continue;
            if (isControl (child))
                rows.push_back (child);
            else
                collect (*child);
        }
    };
    collect (panel);
    return rows;
}

juce::Rectangle<int> boundsInPanel (AudioSettingsPanel& panel, juce::Component& row)
{
    // A row's bounds are relative to its parent, so they are converted into the panel's space
    // before rows from different parents are compared.
    return panel.getLocalArea (row.getParentComponent(), row.getBounds());
}

// Empty when every row lies inside the panel and over no other row.
juce::String overlaps (AudioSettingsPanel& panel)
{
    const auto rows = rowsOf (panel);
    const auto name = [&] (juce::Component* row) {
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*> (row))
            text = label->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (row))
            text = button->getButtonText();
        else if (auto* box = dynamic_cast<juce::ComboBox*> (row))
            text = "box " + box->getText();
        else
            text = "list";
        // A label reading "Feedback Loop:" would appear as "Feedback Loop:" in quotes, followed by
        // its bounds in the panel.
        return "\"" + text + "\" " + boundsInPanel (panel, *row).toString();
    };

    juce::StringArray problems;
    // Each pair is checked once, because j starts after i; each row is also checked against the
    // panel's own bounds.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto a = boundsInPanel (panel, *rows[i]);
        if (! panel.getLocalBounds().contains (a))
            problems.add (name (rows[i]) + " is outside the panel " + panel.getLocalBounds().toString());
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (a.intersects (boundsInPanel (panel, *rows[j])))
                problems.add (name (rows[i]) + " overlaps " + name (rows[j]));
    }
    return problems.joinIntoString ("; ");
}

// A depth-first search that returns the first TextButton whose text contains the phrase. The match
// is case-sensitive, and the text starts with "Show" or "Hide".
juce::TextButton* advancedSettingsButton (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText().contains ("advanced settings"))
            return button;
        if (auto* found = advancedSettingsButton (*child))
            return found;
    }
    return nullptr;
}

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

    // Under the no-device notice, one row and half a row of space above the
    // selector, whose height fits its controls.
    const int itemHeight = panel->deviceSelector.getItemHeight();
    // With an item height of 24, the notice ends at 48 + 12 = 60. The mute button then sits at y
    // 72 and the selector at 60 + 24 + 12 = 96.
    const int noticeRow = 2 * itemHeight + itemHeight / 2;
    EXPECT_EQ (panel->deviceSelector.getY(), noticeRow + itemHeight + itemHeight / 2);
    EXPECT_EQ (panel->getHeight(), panel->deviceSelector.getBottom());
    EXPECT_LT (panel->getHeight(), 550);
    EXPECT_EQ (panel->muteButton.getBounds(), juce::Rectangle<int> (175, noticeRow + itemHeight / 2, 300, itemHeight));
}

TEST_F (AudioSettingsPanelTest, withoutAMuteValueThereIsNoSwitch)
{
    // A device is opened so that no notice row adds to the layout.
    openTestDevice();
    const auto panel = openPanel (std::nullopt);

    EXPECT_FALSE (panel->hasMuteSwitch());
    EXPECT_FALSE (panel->muteLabel.isVisible());
    // Without the switch or the notice, nothing lies above the selector, so the panel is exactly
    // the selector's height.
    EXPECT_EQ (panel->deviceSelector.getY(), 0);
    EXPECT_EQ (panel->getHeight(), panel->deviceSelector.getHeight());
}

TEST_F (AudioSettingsPanelTest, withoutADeviceItSaysSoAndWhereToChooseOne)
{
    const auto panel = openPanel (juce::Value (true));

    // No device is opened here, so the manager has none and the notice shows.
    ASSERT_TRUE (panel->showsNoDeviceNotice());
    EXPECT_TRUE (panel->noDeviceNotice.getText().startsWith ("No audio device was found."));
    EXPECT_EQ (overlaps (*panel), juce::String());

    // Once a device opens, the notice goes and the rows move up.
    const int heightWithNotice = panel->getHeight();
    openTestDevice();
    // The panel learns of the new device through posted messages, so the test waits for the notice
    // to go.
    EXPECT_TRUE (vexmire::test::runMessageLoopUntil ([&] { return ! panel->showsNoDeviceNotice(); }));
    EXPECT_EQ (overlaps (*panel), juce::String());
    // With the notice gone, only half a row of space lies above the mute row.
    EXPECT_EQ (panel->muteButton.getY(), panel->deviceSelector.getItemHeight() / 2);
    EXPECT_NE (panel->getHeight(), heightWithNotice);
}

// The advanced settings shown and hidden again, with the switch and without.
class AdvancedSettingsRows : public AudioSettingsPanelTest,
                             public ::testing::WithParamInterface<bool>
{
};

TEST_P (AdvancedSettingsRows, lieOverNoOtherRowAndTheDialogGrowsWithThem)
{
    openTestDevice();
    std::optional<juce::Value> muteInput;
    if (GetParam())
        muteInput = juce::Value (true);

    // The dialog as the editor's gear opens it, not shown on the screen.
    auto panel = std::make_unique<AudioSettingsPanel> (deviceManager, muteInput);
    auto* content = panel.get();
    panel->setSize (500, 550);
    panel->fitToSelector();
    juce::DialogWindow::LaunchOptions options;
    // The dialog takes ownership of the panel, so the unique_ptr releases it; content stays valid
    // as long as the dialog lives.
    options.content.setOwned (panel.release());
    options.useNativeTitleBar = false;
    options.resizable = false;
    const std::unique_ptr<juce::DialogWindow> dialog (options.create());
    const auto contentHeight = [&] { return dialog->getContentComponent()->getHeight(); };

    EXPECT_EQ (overlaps (*content), juce::String()) << "with the advanced settings hidden";
    const int hiddenHeight = content->getHeight();

    auto* advanced = advancedSettingsButton (*content);
    ASSERT_NE (advanced, nullptr);
    ASSERT_TRUE (advanced->getButtonText().startsWith ("Show"));

    advanced->triggerClick();
    // The button text flips before the new rows are laid out, so the wait is for both.
    const bool laidOut = vexmire::test::runMessageLoopUntil ([&] {
        return advanced->getButtonText().startsWith ("Hide") && overlaps (*content).isEmpty();
    });
    EXPECT_TRUE (laidOut) << "with the advanced settings shown: " << overlaps (*content);
    EXPECT_GT (content->getHeight(), hiddenHeight);
    EXPECT_EQ (contentHeight(), content->getHeight());
    // The dialog holds a title bar as well as the content, so its height may exceed the content's
    // but must not fall below it.
    EXPECT_GE (dialog->getHeight(), content->getHeight()) << "the dialog does not grow with its rows";

    advanced->triggerClick();
    // Hiding must bring the panel back to exactly its first height, not just to one without
    // overlaps.
    const bool hiddenAgain = vexmire::test::runMessageLoopUntil ([&] {
        return advanced->getButtonText().startsWith ("Show") && content->getHeight() == hiddenHeight;
    });
    EXPECT_TRUE (hiddenAgain) << "hidden again, the panel is " << content->getHeight() << " high, not " << hiddenHeight;
    EXPECT_EQ (overlaps (*content), juce::String()) << "with the advanced settings hidden again";
}

// The generator turns the bool parameter into readable test names.
INSTANTIATE_TEST_SUITE_P (WithAndWithoutTheMuteSwitch, AdvancedSettingsRows, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? std::string ("withTheSwitch") : std::string ("withoutTheSwitch"); });
} // namespace
