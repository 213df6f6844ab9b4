#include "EditorTestSupport.h"
#include "ImageComparison.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <array>
#include <functional>
#include <limits>

namespace
{

using EditorWindowTest = EditorTest;

TEST_F (EditorWindowTest, opensAt735AndTheResizeButtonTogglesBetweenTheTwoSizes)
{
    auto& window = openEditor();
    EXPECT_EQ (window.getWidth(), 735);
    EXPECT_EQ (window.getHeight(), 735);
    EXPECT_EQ (window.inputLevelMeter.getBounds(), juce::Rectangle<int> (87, 86, 4, 29));
    EXPECT_EQ (window.centralComponents.getBounds(), window.getLocalBounds());

    window.resizeButton.triggerClick();
    runPollsAndPendingMessages();
    EXPECT_EQ (window.getWidth(), 980);
    EXPECT_EQ (window.getHeight(), 980);
    EXPECT_EQ (window.editorScale, 1.0);
    EXPECT_EQ (window.centralComponents.centralScale, 1.0);
    EXPECT_EQ (window.centralComponents.getBounds(), window.getLocalBounds());
    EXPECT_EQ (window.resizeButton.getBounds(), juce::Rectangle<int> (914, 922, 56, 55));
    EXPECT_EQ (window.outputClipLamp.getBounds(), juce::Rectangle<int> (868, 110, 5, 3));

    window.resizeButton.triggerClick();
    runPollsAndPendingMessages();
    EXPECT_EQ (window.getWidth(), 735);
    EXPECT_EQ (window.centralComponents.centralScale, 0.75);

    // A closed 980 editor comes back at 735: the scale is the window's own.
    window.resizeButton.triggerClick();
    runPollsAndPendingMessages();
    ASSERT_EQ (window.getWidth(), 980);
    closeEditor();
    EXPECT_EQ (processor->uiScale, 0.75);
    EXPECT_EQ (openEditor().getWidth(), 735);
}

TEST_F (EditorWindowTest, controlSurfaceLiesBehindMetersLampsAndResizeButtonAndPluginsHaveNoSettingsButton)
{
    auto& window = openEditor();

    ASSERT_EQ (window.getNumChildComponents(), 6);
    EXPECT_EQ (window.getChildComponent (0), &window.centralComponents);
    EXPECT_EQ (window.getChildComponent (1), &window.inputLevelMeter);
    EXPECT_EQ (window.getChildComponent (2), &window.outputLevelMeter);
    EXPECT_EQ (window.getChildComponent (3), &window.inputClipLamp);
    EXPECT_EQ (window.getChildComponent (4), &window.outputClipLamp);
    EXPECT_EQ (window.getChildComponent (5), &window.resizeButton);
    EXPECT_EQ (window.settingsButton.getParentComponent(), nullptr);

    // A click at the resize button's place reaches it, not the surface.
    const auto centre = window.resizeButton.getBounds().getCentre();
    EXPECT_EQ (window.getComponentAt (centre), &window.resizeButton);
}

TEST_F (EditorWindowTest, pluginEditorLeavesTheHostsOnlyWindowAlone)
{
    // The test program hosts the processor as a plug-in wrapper would; its one
    // top-level window keeps the title bar it has.
    juce::DocumentWindow hostWindow ("Host", juce::Colours::black, juce::DocumentWindow::allButtons);
    hostWindow.setUsingNativeTitleBar (false);
    hostWindow.setVisible (true);
    ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 1);

    std::unique_ptr<juce::AudioProcessorEditor> built (processor->createEditor());
    EXPECT_NE (dynamic_cast<EqAudioProcessorEditor*> (built.get()), nullptr);
    EXPECT_FALSE (hostWindow.isUsingNativeTitleBar());
}

TEST_F (EditorWindowTest, clipLampsLatchFromZeroDecibelsAndStayLitUntilClicked)
{
    struct Case
    {
        float levelDb;
        bool latches;
    };
    const Case cases[] = { { 0.0f, true }, { -0.1f, false }, { 3.0f, true }, { std::numeric_limits<float>::quiet_NaN(), false } };

    auto& window = openEditor();
    window.stopTimer();

    for (const auto& c : cases)
    {
        window.inputClipLamp.clipped = false;
        window.outputClipLamp.clipped = false;
        ProcessorInternals::inputLevelDb (*processor).store (c.levelDb);
        ProcessorInternals::outputLevelDb (*processor).store (-30.0f);
        window.timerCallback();

        EXPECT_EQ (window.inputClipLamp.clipped, c.latches) << "level " << c.levelDb;
        EXPECT_FALSE (window.outputClipLamp.clipped) << "level " << c.levelDb;
        EXPECT_TRUE (window.inputLevelMeter.level == c.levelDb || std::isnan (c.levelDb));
        EXPECT_EQ (window.outputLevelMeter.level, -30.0f);
    }

    ProcessorInternals::outputLevelDb (*processor).store (0.0f);
    window.timerCallback();
    ProcessorInternals::outputLevelDb (*processor).store (-40.0f);
    window.timerCallback();
    EXPECT_TRUE (window.outputClipLamp.clipped) << "a latched lamp stays lit when the level falls";
    EXPECT_EQ (window.outputLevelMeter.level, -40.0f);
}

// Counts the repaints asked of the component it is given to, and draws nothing.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& countTo) : count (countTo) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

private:
    int& count;
};

TEST_F (EditorWindowTest, atRestATickRepaintsNothing)
{
    auto& window = openEditor();
    runUntilRestored();
    window.stopTimer();

    // Input meter, input lamp, output meter, output lamp.
    std::array<int, 4> repaints {};
    juce::Component* displays[] = { &window.inputLevelMeter, &window.inputClipLamp, &window.outputLevelMeter, &window.outputClipLamp };
    for (size_t i = 0; i < repaints.size(); ++i)
        displays[i]->setCachedComponentImage (new RepaintCounter (repaints[i]));
    // Giving a component its cache repaints it once.
    repaints = {};
    const auto tick = [&] (float inputDb, float outputDb) {
        ProcessorInternals::inputLevelDb (*processor).store (inputDb);
        ProcessorInternals::outputLevelDb (*processor).store (outputDb);
        window.timerCallback();
    };

    // No signal: the processor's floor of -100 dB, an empty bar like -60.
    for (int i = 0; i < 20; ++i)
        tick (-100.0f, -100.0f);
    EXPECT_EQ (repaints, (std::array<int, 4> { 0, 0, 0, 0 })) << "a silent tick repainted";

    // A level that moves the bar repaints that meter once; the same level again nothing.
    tick (-20.0f, -100.0f);
    tick (-20.0f, -100.0f);
    EXPECT_EQ (repaints, (std::array<int, 4> { 1, 0, 0, 0 }));

    // Past +6 dB the bar is full: a louder level draws the same. The lamp
    // is repainted when it lights, not while it stays lit.
    tick (6.0f, 0.0f);
    tick (9.0f, 0.0f);
    EXPECT_EQ (repaints, (std::array<int, 4> { 2, 1, 1, 1 }));
    EXPECT_EQ (window.inputLevelMeter.level, 9.0f);

    // A window that cannot be seen is not drawn; its meters still take the
    // levels, which show when it is drawn again.
    window.setVisible (false);
    repaints = {};
    tick (-30.0f, -30.0f);
    EXPECT_EQ (repaints, (std::array<int, 4> { 0, 0, 0, 0 })) << "a hidden window was repainted";
    EXPECT_EQ (window.outputLevelMeter.level, -30.0f);

    for (auto* display : displays)
        display->setCachedComponentImage (nullptr);
}

TEST_F (EditorWindowTest, metersFollowAPlayingSignal)
{
    processor->prepareToPlay (48000.0, 480);
    auto& window = openEditor();
    runUntilRestored();

    playSine (0.5f, 400);
    EXPECT_GT (window.inputLevelMeter.level, -20.0f);
    EXPECT_LT (window.inputLevelMeter.level, 0.0f);
    EXPECT_GT (window.outputLevelMeter.level, -60.0f);

    // The bar shows in the window: white rising from the meter's bottom edge.
    const auto render = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_TRUE (ImageComparison::writePng (render, juce::File (VEXMIRE_GUI_RENDER_DIR).getChildFile ("editor-playing.png")));
    const auto meter = window.inputLevelMeter.getBounds();
    EXPECT_EQ (render.getPixelAt (meter.getCentreX(), meter.getBottom() - 1), juce::Colours::white);
    EXPECT_EQ (render.getPixelAt (meter.getCentreX(), meter.getY()), juce::Colours::black);
}

TEST_F (EditorWindowTest, timerRepaintsTheMetersAndLampsButNeverTheArtwork)
{
    processor->prepareToPlay (48000.0, 480);
    auto& window = openEditor();
    runUntilRestored();
    // The window's first paints, from the server's exposures and later, have
    // no event of their own to wait for: a fixed settling time.
    const auto settled = juce::Time::getMillisecondCounter() + 300;
    ASSERT_TRUE (runUntil ([settled] { return juce::Time::getMillisecondCounter() >= settled; }));

    // Every paint of the window refills its image members; a level that keeps
    // changing keeps the meters repainting.
    window.backgroundImage = {};
    playSine (0.5f, 400);
    EXPECT_FALSE (window.backgroundImage.isValid()) << "the window's artwork was painted again";
    EXPECT_GT (window.inputLevelMeter.level, -60.0f);

    // Painting still reaches the window itself when it is asked to.
    window.repaint();
    EXPECT_TRUE (vexmire::test::runMessageLoopUntil ([&window] { return window.backgroundImage.isValid(); }));
}

//==============================================================================
// Every editor shows the stored buttons from its first timer tick.

TEST_F (EditorWindowTest, theFirstTickShowsTheStoredButtonsAndLaterTicksNothing)
{
    auto& window = openEditor();
    window.stopTimer();
    auto& surface = window.centralComponents;
    ASSERT_FALSE (processor->parameterState.state.hasProperty (StateKey::firstLoad));
    runPollsAndPendingMessages();
    EXPECT_EQ (litIndex (surface.presetSlotButtons), -1) << "nothing before the first tick";

    window.timerCallback();
    EXPECT_FALSE ((bool) processor->parameterState.state.getProperty (StateKey::firstLoad, true));
    EXPECT_FALSE (processor->bottomButtonRestorePending || processor->presetButtonRestorePending);
    ASSERT_TRUE (runUntil ([&] { return surface.hasRestoredButtons(); }));
    EXPECT_EQ (litIndex (surface.bottomButtons), 0);
    EXPECT_EQ (litIndex (surface.presetSlotButtons), 0);

    processor->lastPresetSlot = 3;
    window.timerCallback();
    runPollsAndPendingMessages();
    EXPECT_EQ (litIndex (surface.presetSlotButtons), 0);
}

TEST_F (EditorWindowTest, storedSlotIsRecalledAndItsPresetReselectsTheGainButton)
{
    processor->mainKnobIndex = 4;
    processor->lastPresetSlot = 2;
    auto& window = openEditor();
    runUntilRestored();

    // Nothing has changed the processor yet: p3's preset is applied, and an
    // applied preset hands the large knob back to the gain button.
    EXPECT_EQ (litIndex (window.centralComponents.presetSlotButtons), 2);
    EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetName).toString(), "Bloodshed");
    EXPECT_EQ (litIndex (window.centralComponents.bottomButtons), 0);
    EXPECT_EQ (window.centralComponents.mainKnob.parameterId, ID::ampGain);
}

// Whether opening the first editor recalls the first slot's preset.
struct FirstEditorCase
{
    const char* what;
    std::function<void (EqAudioProcessor&)> before;
    bool recallsThePreset;
};

TEST_F (EditorWindowTest, onlyAProcessorNothingHasChangedRecallsTheSlotsPreset)
{
    const FirstEditorCase cases[] = {
        { "as constructed", [] (EqAudioProcessor&) {}, true },
        { "state saved by the host",
          [] (EqAudioProcessor& p) {
              juce::MemoryBlock saved;
              p.getStateInformation (saved);
          },
          true },
        { "state restored by the host",
          [] (EqAudioProcessor& p) {
              juce::MemoryBlock saved;
              p.getStateInformation (saved);
              p.setStateInformation (saved.getData(), (int) saved.getSize());
          },
          false },
        { "a parameter changed by the host",
          [] (EqAudioProcessor& p) { vexmire::test::setParameter (p.parameterState, ID::reverb, 0.3f); }, false },
        { "a preset applied", [] (EqAudioProcessor& p) { p.presetManager->applyPresetFile ("Inferno Wrath"); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        closeEditor();
        processor = std::make_unique<EqAudioProcessor>();
        c.before (*processor);
        runPollsAndPendingMessages();
        const auto presetBefore = processor->presetManager->currentPresetName();

        openEditor();
        runUntilRestored();

        EXPECT_EQ (processor->presetManager->currentPresetName(), c.recallsThePreset ? "Planet Crusher" : presetBefore);
        EXPECT_EQ (litIndex (editor->centralComponents.presetSlotButtons), 0);
    }
}

} // namespace
