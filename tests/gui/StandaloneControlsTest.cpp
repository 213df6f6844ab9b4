#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ImageComparison.h"
#include "StandaloneProgramTest.h"

namespace
{

// The standalone program, handled with the real pointer and wheel through
// the X server.
class StandaloneControlsTest : public StandaloneProgramTest
{
protected:
    StandaloneControlsTest() : StandaloneProgramTest ("standalone-controls-home") {}

    // The shell's notice above the editor that the input is muted.
    static constexpr int mutedNoticeHeight = 30;

    // Waits until area of the window differs from before.
    bool waitForChange (juce::Rectangle<int> area, const juce::Image& before) const
    {
        return waitFor ([&] { return ! same (capture (area), before); }, 5000);
    }
};

const juce::Rectangle<int> largeKnobDesign { 242, 254, 496, 500 };
const juce::Rectangle<int> inputKnobDesign { 132, 104, 55, 55 };
const juce::Rectangle<int> outputKnobDesign { 804, 104, 55, 55 };
const juce::Rectangle<int> resizeButtonDesign { 914, 922, 56, 55 };
const juce::Rectangle<int> settingsButtonDesign { 14, 922, 56, 55 };

struct WheelCase
{
    const char* place;
    juce::Point<float> design;
    juce::Rectangle<int> knob; // design area of the knob that must turn
};

// The labels lie over their knobs; the lower part of a small knob is under
// its readout.
const WheelCase wheelCases[] = {
    { "input readout over the input knob", { 159.5f, 150.0f }, inputKnobDesign },
    { "output readout over the output knob", { 831.5f, 150.0f }, outputKnobDesign },
    { "large knob's title", { 490.0f, 470.0f }, largeKnobDesign },
    { "large knob's value", { 490.0f, 514.0f }, largeKnobDesign },
};

TEST_F (StandaloneControlsTest, wheelOverTheReadoutsAndTheTitleTurnsTheKnobUnderneath)
{
    for (const auto& wheel : wheelCases)
    {
        const auto knob = areaOf (wheel.knob);
        screen.movePointer (window, at (wheel.design));
        ASSERT_TRUE (waitForStillPicture()) << wheel.place;
        const auto before = capture (knob);

        screen.scroll (window, at (wheel.design), 1);
        EXPECT_TRUE (waitForChange (knob, before)) << "the wheel over the " << wheel.place << " turned nothing";
    }
}

TEST_F (StandaloneControlsTest, aClickOnTheFaceplateOutsideTheLargeKnobsWellMovesNothing)
{
    // Each inside the knob's square, outside the well that holds its scale.
    const juce::Point<float> faceplatePoints[] = { { 262.0f, 274.0f }, { 667.0f, 681.0f }, { 262.0f, 734.0f } };
    const auto gear = areaOf (settingsButtonDesign);

    for (const auto point : faceplatePoints)
    {
        screen.movePointer (window, at (point));
        ASSERT_TRUE (waitForStillPicture());
        const auto before = capture (editorWithoutMeters());
        const auto gearBefore = capture (gear);

        screen.click (window, at (point));
        // The pointer then enters the gear, whose hover image shows once the
        // program has handled the click before it.
        screen.movePointer (window, gear.getCentre());
        ASSERT_TRUE (waitForChange (gear, gearBefore)) << "the gear shows no hover image";
        screen.movePointer (window, at (point));
        ASSERT_TRUE (waitForStillPicture());

        EXPECT_LE (largestDifference (capture (editorWithoutMeters()), before), repaintNoise)
            << "a click at " << point.toString() << " changed the editor";
    }
}

TEST_F (StandaloneControlsTest, fullSizeStaysOnTheScreen)
{
    const auto screenArea = screen.screenArea();
    // Low and right on the screen: the small window fits, the full one would
    // run past the bottom and the right edge.
    const auto small = screen.screenBounds (window);
    const juce::Point<int> corner (screenArea.getRight() - small.getWidth() - 100,
                                   screenArea.getBottom() - small.getHeight() - 20);
    screen.moveWindow (window, corner);
    ASSERT_TRUE (waitFor ([&] { return screen.screenBounds (window).getPosition() == corner; }));

    screen.click (window, areaOf (resizeButtonDesign).getCentre());
    ASSERT_TRUE (waitFor ([this] { return editorSize() == fullEditor; })) << screen.screenBounds (window).toString();

    // It is moved right after it has grown.
    const bool onScreen = waitFor ([&] { return screenArea.contains (screen.screenBounds (window)); }, 3000);
    const auto full = screen.screenBounds (window);
    ASSERT_TRUE (onScreen) << "the full-size window " << full.toString() << " runs off the screen " << screenArea.toString();
    ASSERT_TRUE (waitForStillPicture());

    // The arrows are on the screen and take it back to the small size, which
    // fits where the window now is.
    screen.click (window, areaOf (resizeButtonDesign).getCentre());
    ASSERT_TRUE (waitFor ([this] { return editorSize() == smallEditor; })) << screen.screenBounds (window).toString();
    EXPECT_EQ (screen.screenBounds (window).getPosition(), full.getPosition());
}

TEST_F (StandaloneControlsTest, theGearsDialogHasTheSwitchThatUnmutesTheInput)
{
    // A first start mutes the input and says so above the editor.
    ASSERT_EQ (screen.screenBounds (window).getHeight(), smallEditor + mutedNoticeHeight);

    screen.click (window, areaOf (settingsButtonDesign).getCentre());
    const auto dialog = screen.waitForWindow ("Settings", 5000);
    ASSERT_NE (dialog, 0ul) << "no window titled Settings";
    // The content is 500 pixels wide; the dialog may add a border.
    ASSERT_TRUE (waitFor ([&] { return std::abs (screen.screenBounds (dialog).getWidth() - 500) <= 4; }));
    ASSERT_TRUE (waitForStillWindow (dialog)) << "the dialog keeps changing";
    EXPECT_TRUE (ImageComparison::writePng (screen.capture (dialog), renders.getChildFile ("standalone-settings-mute.png")));

    // The switch is the top row: from 35 % of the width, 12 to 36 pixels down.
    const juce::Point<int> muteSwitch (500 * 35 / 100 + 10, 24);
    screen.click (dialog, muteSwitch);
    EXPECT_TRUE (waitFor ([&] { return screen.screenBounds (window).getHeight() == smallEditor; }))
        << "the notice is still there: the input stays muted";

    screen.click (dialog, muteSwitch);
    EXPECT_TRUE (waitFor ([&] { return screen.screenBounds (window).getHeight() == smallEditor + mutedNoticeHeight; }))
        << "the input is not muted again";

    screen.pressEscape();
    EXPECT_TRUE (waitFor ([this] { return screen.findWindow ("Settings") == 0; })) << "the dialog is still open";
    EXPECT_TRUE (program.isRunning());
}

} // namespace
