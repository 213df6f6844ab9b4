#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ImageComparison.h"
#include "StandaloneProgramTest.h"

namespace
{

// The first window of the standalone program, compared with the artwork.
class StandaloneEditorTest : public StandaloneProgramTest
{
protected:
    StandaloneEditorTest() : StandaloneProgramTest ("standalone-home") {}

    void SetUp() override
    {
        StandaloneProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // The application window has switched to the native title bar, which
        // a bare X server does not draw: the editor and, perhaps, the shell's
        // 30-pixel muted-input notice fill the window, and no title bar of
        // JUCE's own is drawn above them.
        const int height = screen.screenBounds (window).getHeight();
        ASSERT_TRUE (height == 735 || height == 765) << "window height " << height;
    }

    bool waitForEditorWidth (int width) const
    {
        return waitFor ([this, width] { return editorSize() == width; });
    }

    static juce::Rectangle<int> scaled (juce::Rectangle<int> design, double scale)
    {
        return { (int) (design.getX() * scale), (int) (design.getY() * scale), (int) (design.getWidth() * scale),
                 (int) (design.getHeight() * scale) };
    }

    // Shoots the editor, writes the shot into the build folder and compares
    // its fixed areas with the reference artwork.
    void expectEditorMatchesArtwork (int size, const char* fileName, double tolerance)
    {
        // Wholly on the screen (a resize puts the window back where the shell
        // had it), and the pointer away from every control, so that no hover
        // image is showing.
        screen.moveWindow (window, { 0, 0 });
        screen.movePointer (window, editorOrigin() + juce::Point<int> (size / 2, size * 9 / 10));
        ASSERT_TRUE (waitForStillPicture()) << "the window keeps changing";

        const auto shot = screen.capture (window);
        ASSERT_TRUE (shot.isValid());
        const auto origin = editorOrigin();
        const auto editor = shot.getClippedImage ({ origin.x, origin.y, size, size }).createCopy();
        EXPECT_TRUE (ImageComparison::writePng (editor, renders.getChildFile (fileName)));

        const auto reference = ImageComparison::referenceWindow (size);
        ASSERT_TRUE (reference.isValid());
        const double scale = size / 980.0;

        for (const auto& region : ImageComparison::staticRegions())
        {
            const auto area = scaled (region.design, scale);
            const double difference = ImageComparison::meanDifference (editor, area, reference);
            EXPECT_LT (difference, tolerance) << region.name << " at " << size;

            // The tolerance is tight enough that the same area 6 pixels off
            // would not pass.
            const double shifted = ImageComparison::meanDifference (editor, area, reference, { 0, 6 });
            if (region.showsShift)
            {
                EXPECT_GT (shifted, tolerance) << region.name << " at " << size << " would not show a shift";
            }
        }
    }

    juce::Point<int> centreOf (juce::Rectangle<int> design, int size) const
    {
        return editorOrigin() + scaled (design, size / 980.0).getCentre();
    }
};

const juce::Rectangle<int> resizeButtonDesign { 914, 922, 56, 55 };
const juce::Rectangle<int> settingsButtonDesign { 14, 922, 56, 55 };

TEST_F (StandaloneEditorTest, firstEditorMatchesTheArtworkAtBothScales)
{
    expectEditorMatchesArtwork (735, "standalone-735.png", 8.0);

    screen.click (window, centreOf (resizeButtonDesign, 735));
    ASSERT_TRUE (waitForEditorWidth (980)) << "window is " << screen.screenBounds (window).toString();

    expectEditorMatchesArtwork (980, "standalone-980.png", 3.0);

    screen.click (window, centreOf (resizeButtonDesign, 980));
    EXPECT_TRUE (waitForEditorWidth (735)) << "window is " << screen.screenBounds (window).toString();
}

TEST_F (StandaloneEditorTest, settingsButtonOpensTheDeviceDialogAndEscapeClosesIt)
{
    screen.click (window, centreOf (settingsButtonDesign, 735));

    const auto dialog = screen.waitForWindow ("Settings", 5000);
    ASSERT_NE (dialog, 0ul) << "no window titled Settings";
    ASSERT_TRUE (waitForStillWindow (dialog)) << "the dialog keeps changing";
    // The device selector is given 500 × 550 and then fits its height to the
    // controls it has to show, which depend on the devices found.
    EXPECT_NEAR (screen.screenBounds (dialog).getWidth(), 500, 4);
    EXPECT_TRUE (ImageComparison::writePng (screen.capture (dialog), renders.getChildFile ("standalone-settings.png")));

    screen.pressEscape();
    EXPECT_TRUE (vexmire::test::waitUntil ([this] { return screen.findWindow ("Settings") == 0; }, 5000, 50)) << "the settings dialog is still open";
    EXPECT_TRUE (program.isRunning());
}

} // namespace
