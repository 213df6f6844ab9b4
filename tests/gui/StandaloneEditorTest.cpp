#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ImageComparison.h"
#include "X11Screen.h"
#include "tests/support/MessageLoop.h"

#include <cstdlib>

namespace
{

// The standalone program started as a user starts it, looked at and clicked
// from outside through the X server. It gets a HOME and TMPDIR of its own in
// the build tree, so every run starts like a first start: no saved settings,
// no saved state.
class StandaloneEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE (juce::File (VEXMIRE_STANDALONE_PROGRAM).existsAsFile()) << VEXMIRE_STANDALONE_PROGRAM;

        home.deleteRecursively();
        ASSERT_TRUE (home.getChildFile ("tmp").createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", home.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);

        ASSERT_TRUE (program.start (juce::StringArray { VEXMIRE_STANDALONE_PROGRAM }, 0));
        window = screen.waitForWindow ("Vexmire", 20000);
        ASSERT_NE (window, 0ul) << "no window titled Vexmire";
        // Wholly on the screen at both sizes, so that it can be read.
        screen.moveWindow (window, { 0, 0 });
        ASSERT_TRUE (waitForEditorWidth (735)) << "window is " << screen.screenBounds (window).toString();
        // The application window has switched to the native title bar, which
        // a bare X server does not draw: the editor and, perhaps, the shell's
        // 30-pixel muted-input notice fill the window, and no title bar of
        // JUCE's own is drawn above them.
        const int height = screen.screenBounds (window).getHeight();
        ASSERT_TRUE (height == 735 || height == 765) << "window height " << height;

        // The first editor's timer restores the stored buttons and recalls
        // the first slot's preset; give it time to settle.
        juce::Thread::sleep (1500);
    }

    void TearDown() override
    {
        if (program.isRunning())
            program.kill();
    }

    bool waitForEditorWidth (int width) const
    {
        return vexmire::test::waitUntil ([this, width] { return screen.screenBounds (window).getWidth() == width; }, 10000, 50);
    }

    // The editor fills the window's width and its bottom; above it the
    // standalone shell may show its muted-input notice.
    juce::Point<int> editorOrigin (int editorSize) const
    {
        return { 0, screen.screenBounds (window).getHeight() - editorSize };
    }

    static juce::Rectangle<int> scaled (juce::Rectangle<int> design, double scale)
    {
        return { (int) (design.getX() * scale), (int) (design.getY() * scale), (int) (design.getWidth() * scale),
                 (int) (design.getHeight() * scale) };
    }

    // Shoots the editor, writes the shot into the build folder and compares
    // its fixed areas with the reference artwork.
    void expectEditorMatchesArtwork (int editorSize, const char* fileName, double tolerance)
    {
        // Wholly on the screen (a resize puts the window back where the shell
        // had it), and the pointer away from every control, so that no hover
        // image is showing.
        screen.moveWindow (window, { 0, 0 });
        screen.movePointer (window, editorOrigin (editorSize) + juce::Point<int> (editorSize / 2, editorSize * 9 / 10));
        juce::Thread::sleep (300);

        const auto shot = screen.capture (window);
        ASSERT_TRUE (shot.isValid());
        const auto origin = editorOrigin (editorSize);
        const auto editor = shot.getClippedImage ({ origin.x, origin.y, editorSize, editorSize }).createCopy();
        EXPECT_TRUE (ImageComparison::writePng (editor, renders.getChildFile (fileName)));

        const auto reference = ImageComparison::referenceWindow (editorSize);
        ASSERT_TRUE (reference.isValid());
        const double scale = editorSize / 980.0;

        for (const auto& region : ImageComparison::staticRegions())
        {
            const auto area = scaled (region.design, scale);
            const double difference = ImageComparison::meanDifference (editor, area, reference);
            EXPECT_LT (difference, tolerance) << region.name << " at " << editorSize;

            // The tolerance is tight enough that the same area 6 pixels off
            // would not pass.
            const double shifted = ImageComparison::meanDifference (editor, area, reference, { 0, 6 });
            if (region.showsShift)
            {
                EXPECT_GT (shifted, tolerance) << region.name << " at " << editorSize << " would not show a shift";
            }
        }
    }

    juce::Point<int> centreOf (juce::Rectangle<int> design, int editorSize) const
    {
        return editorOrigin (editorSize) + scaled (design, editorSize / 980.0).getCentre();
    }

    const juce::File home { juce::File (VEXMIRE_GUI_RENDER_DIR).getSiblingFile ("standalone-home") };
    const juce::File renders { VEXMIRE_GUI_RENDER_DIR };
    X11Screen screen;
    juce::ChildProcess program;
    unsigned long window = 0;
};

const juce::Rectangle<int> resizeButtonDesign { 914, 922, 56, 55 };
const juce::Rectangle<int> settingsButtonDesign { 14, 922, 56, 55 };

TEST_F (StandaloneEditorTest, firstEditorMatchesTheArtworkAtBothScales)
{
    expectEditorMatchesArtwork (735, "standalone-735.png", 8.0);

    screen.click (window, centreOf (resizeButtonDesign, 735));
    ASSERT_TRUE (waitForEditorWidth (980)) << "window is " << screen.screenBounds (window).toString();
    juce::Thread::sleep (300);

    expectEditorMatchesArtwork (980, "standalone-980.png", 3.0);

    screen.click (window, centreOf (resizeButtonDesign, 980));
    EXPECT_TRUE (waitForEditorWidth (735)) << "window is " << screen.screenBounds (window).toString();
}

TEST_F (StandaloneEditorTest, settingsButtonOpensTheDeviceDialogAndEscapeClosesIt)
{
    screen.click (window, centreOf (settingsButtonDesign, 735));

    const auto dialog = screen.waitForWindow ("Settings", 5000);
    ASSERT_NE (dialog, 0ul) << "no window titled Settings";
    juce::Thread::sleep (300);
    // The device selector is given 500 × 550 and then fits its height to the
    // controls it has to show, which depend on the devices found.
    EXPECT_NEAR (screen.screenBounds (dialog).getWidth(), 500, 4);
    EXPECT_TRUE (ImageComparison::writePng (screen.capture (dialog), renders.getChildFile ("standalone-settings.png")));

    screen.pressEscape();
    EXPECT_TRUE (vexmire::test::waitUntil ([this] { return screen.findWindow ("Settings") == 0; }, 5000, 50)) << "the settings dialog is still open";
    EXPECT_TRUE (program.isRunning());
}

} // namespace
