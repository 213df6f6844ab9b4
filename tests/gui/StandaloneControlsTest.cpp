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
const juce::Point<float> gainButtonDesign { 265.5f, 781.0f };
const juce::Point<float> eqButtonDesign { 490.5f, 778.0f };
const juce::Point<float> irButtonDesign { 602.5f, 779.0f };
const juce::Point<float> p1ButtonDesign { 266.0f, 218.0f };
const juce::Point<float> nextCabinetDesign { 694.5f, 632.0f };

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

TEST_F (StandaloneControlsTest, fullSizeWithTheBannerAndATitleBarLiesInsideTheScreen)
{
    // 980 pixels of editor, the 30 of the banner and a title bar are more
    // than a 1024-pixel screen holds.
    ASSERT_EQ (screen.screenBounds (window).getHeight(), smallEditor + mutedNoticeHeight);
    const juce::BorderSize<int> frame (24, 2, 2, 2);
    screen.setFrameExtents (window, frame);

    screen.click (window, areaOf (resizeButtonDesign).getCentre());
    ASSERT_TRUE (waitFor ([this] { return editorSize() > smallEditor; })) << screen.screenBounds (window).toString();
    ASSERT_TRUE (waitForStillPicture());

    const auto full = screen.screenBounds (window);
    const auto screenArea = screen.screenArea();
    EXPECT_EQ (full.getHeight(), editorSize() + mutedNoticeHeight) << "the banner has gone";
    EXPECT_LE (full.getHeight() + frame.getTopAndBottom(), screenArea.getHeight())
        << "the window " << full.toString() << " and its frame run off the screen " << screenArea.toString();
    EXPECT_LE (full.getWidth() + frame.getLeftAndRight(), screenArea.getWidth());
    EXPECT_GE (editorSize(), screenArea.getHeight() - mutedNoticeHeight - frame.getTopAndBottom())
        << "full size is smaller than the screen allows";
    EXPECT_TRUE (ImageComparison::writePng (screen.capture (window), renders.getChildFile ("standalone-full-size-framed.png")));

    // The arrows take it back to the small size.
    screen.click (window, areaOf (resizeButtonDesign).getCentre());
    EXPECT_TRUE (waitFor ([this] { return editorSize() == smallEditor; })) << screen.screenBounds (window).toString();
}

struct ReturnCase
{
    const char* button;
    juce::Point<float> design;
};

// Each click changes what the window shows; a Return that repeated it would
// change it again. The resize arrows come last: they leave the window at full size.
const ReturnCase returnCases[] = {
    { "the lit GAIN button (swaps the amplifiers)", gainButtonDesign },
    { "the EQ button", eqButtonDesign },
    { "the lit EQ button (swaps its two bands)", eqButtonDesign },
    { "the lit P1 button (shows or hides the strip)", p1ButtonDesign },
    { "the resize arrows", { 942.0f, 949.5f } },
};

TEST_F (StandaloneControlsTest, returnAfterAClickRepeatsNothing)
{
    for (const auto& c : returnCases)
    {
        SCOPED_TRACE (c.button);
        screen.click (window, at (c.design));
        ASSERT_TRUE (waitForStillPicture());
        // The resize arrows have moved from under the pointer: over them
        // again, their hover image shows in both pictures.
        screen.movePointer (window, at (c.design));
        ASSERT_TRUE (waitForStillPicture());
        const auto bounds = screen.screenBounds (window);
        const auto before = capture (editorWithoutMeters());

        screen.pressReturn();
        // Return reaches the program before the pointer's move does; the
        // gear's hover image shows once both have been handled.
        const auto gear = areaOf (settingsButtonDesign);
        const auto gearBefore = capture (gear);
        screen.movePointer (window, gear.getCentre());
        ASSERT_TRUE (waitForChange (gear, gearBefore)) << "the gear shows no hover image";
        screen.movePointer (window, at (c.design));
        ASSERT_TRUE (waitForStillPicture());

        ASSERT_EQ (screen.screenBounds (window), bounds) << "Return resized the window";
        EXPECT_LE (largestDifference (capture (editorWithoutMeters()), before), repaintNoise)
            << "Return changed the window after a click on " << c.button;
    }
}

TEST_F (StandaloneControlsTest, cabinetStepsSkipTheEmptyCustomList)
{
    // No custom folder has been chosen: the custom list is empty, and the
    // ring is the 18 factory cabinets and "Off".
    screen.click (window, at (irButtonDesign));
    ASSERT_TRUE (waitForStillPicture());
    const auto next = at (nextCabinetDesign);

    const auto step = [&] {
        const auto before = capture (editorWithoutMeters());
        screen.click (window, next);
        const bool changed = waitForChange (editorWithoutMeters(), before);
        return waitForStillPicture() && changed;
    };

    // Onto a factory cabinet first, wherever the preset left the lists.
    ASSERT_TRUE (step());
    const auto start = capture (editorWithoutMeters());
    EXPECT_TRUE (ImageComparison::writePng (start, renders.getChildFile ("standalone-cabinet-ring-start.png")));

    for (int i = 1; i <= 19; ++i)
        ASSERT_TRUE (step()) << "step " << i << " showed nothing new";

    const auto end = capture (editorWithoutMeters());
    EXPECT_TRUE (ImageComparison::writePng (end, renders.getChildFile ("standalone-cabinet-ring-end.png")));
    EXPECT_LE (largestDifference (end, start), repaintNoise) << "19 steps did not come round to the same cabinet";
}

// Pixels of the notice's amber text in an area of a shot.
int amberPixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            count += c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 80 ? 1 : 0;
        }
    return count;
}

TEST_F (StandaloneControlsTest, withoutAnAudioDeviceTheWindowSaysSoAndTheControlsWork)
{
    // The display has no audio device. The notice lies between the gear and
    // the arrows.
    const auto notice = areaOf ({ 80, 926, 824, 46 });
    const bool shown = waitFor ([&] {
        const auto shot = screen.capture (window);
        return shot.isValid() && amberPixels (shot, notice) > 200;
    });
    EXPECT_TRUE (ImageComparison::writePng (screen.capture (window), renders.getChildFile ("standalone-no-device.png")));
    EXPECT_TRUE (shown) << "no notice that there is no audio device";

    // The controls keep working: the lit GAIN button swaps the amplifiers.
    const auto knobLabel = areaOf ({ 392, 441, 196, 100 });
    const auto before = capture (knobLabel);
    screen.click (window, at (gainButtonDesign));
    EXPECT_TRUE (waitFor ([&] { return ! same (capture (knobLabel), before); })) << "a click on GAIN changed nothing";

    // The gear's dialog says it too, above the shell's switch.
    screen.click (window, areaOf (settingsButtonDesign).getCentre());
    const auto dialog = screen.waitForWindow ("Settings", 10000);
    ASSERT_NE (dialog, 0ul) << "no window titled Settings";
    ASSERT_TRUE (waitForStillWindow (dialog)) << "the dialog keeps changing";
    const auto dialogShot = screen.capture (dialog);
    EXPECT_TRUE (ImageComparison::writePng (dialogShot, renders.getChildFile ("standalone-settings-no-device.png")));
    screen.pressEscape();
    EXPECT_TRUE (waitFor ([this] { return screen.findWindow ("Settings") == 0; })) << "the dialog is still open";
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

    // The switch is the row under the no-device notice (two and a half rows
    // of 24 pixels): from 35 % of the width, 12 to 36 pixels down in its row.
    const juce::Point<int> muteSwitch (500 * 35 / 100 + 10, 60 + 24);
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
