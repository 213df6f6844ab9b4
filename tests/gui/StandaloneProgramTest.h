#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "X11Screen.h"
#include "tests/support/MessageLoop.h"

#include <cstdlib>
#include <functional>

// The standalone program as a user starts it at a first start, looked at and
// handled from outside through the X server. It gets a HOME and TMPDIR of its
// own in the build tree, emptied first, so there are no saved settings and no
// saved state. Set-up ends when the first editor shows and has settled.
class StandaloneProgramTest : public ::testing::Test
{
protected:
    static constexpr int smallEditor = 735, fullEditor = 980;

    explicit StandaloneProgramTest (const char* homeName)
        : home (juce::File (VEXMIRE_GUI_RENDER_DIR).getSiblingFile (homeName))
    {
    }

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
        screen.moveWindow (window, { 0, 0 });
        ASSERT_TRUE (waitFor ([this] { return editorSize() == smallEditor; }))
            << "window is " << screen.screenBounds (window).toString();

        // The first editor restores its buttons and recalls the first slot's
        // preset from its timer; the picture is still once that is done.
        ASSERT_TRUE (waitForStillPicture()) << "the window keeps changing";
    }

    void TearDown() override
    {
        if (program.isRunning())
            program.kill();
    }

    // For what the program shows: its windows are another process's.
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return vexmire::test::waitUntil (condition, timeoutMs, 50);
    }

    int editorSize() const { return screen.screenBounds (window).getWidth(); }

    // The editor fills the window's width and its bottom; above it the shell
    // may show its muted-input notice.
    juce::Point<int> editorOrigin() const
    {
        return { 0, screen.screenBounds (window).getHeight() - editorSize() };
    }

    // A point or an area of the 980 × 980 design, in window coordinates.
    juce::Point<int> at (juce::Point<float> design) const
    {
        const double scale = editorSize() / 980.0;
        return editorOrigin() + juce::Point<int> ((int) (design.x * scale), (int) (design.y * scale));
    }

    juce::Rectangle<int> areaOf (juce::Rectangle<int> design) const
    {
        const double scale = editorSize() / 980.0;
        return juce::Rectangle<int> ((int) (design.getX() * scale), (int) (design.getY() * scale),
                                     (int) (design.getWidth() * scale), (int) (design.getHeight() * scale))
               + editorOrigin();
    }

    juce::Image capture (juce::Rectangle<int> area) const
    {
        const auto shot = screen.capture (window);
        return shot.isValid() ? shot.getClippedImage (area).createCopy() : juce::Image();
    }

    // The largest difference of a colour channel between two pictures of the
    // same area. A repaint of an unchanged control may move a colour by one
    // or two steps where resampled images meet its clip region.
    static int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return 255;
        const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto ca = pixelsA.getPixelColour (x, y), cb = pixelsB.getPixelColour (x, y);
                largest = juce::jmax (largest, std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                      std::abs (ca.getBlue() - cb.getBlue()));
            }
        return largest;
    }

    static bool same (const juce::Image& a, const juce::Image& b) { return largestDifference (a, b) <= repaintNoise; }
    static constexpr int repaintNoise = 4;

    // The editor but for the meters and lamps, which show the levels.
    juce::Rectangle<int> editorWithoutMeters() const { return areaOf ({ 0, 160, 980, 820 }); }

    // Still means: three shots in a row, 200 ms apart, the same. Stillness
    // is a span of time, so this one wait keeps a clock.
    static bool waitForStill (const std::function<juce::Image()>& shoot)
    {
        const auto end = juce::Time::getMillisecondCounter() + 15000;
        auto previous = shoot();
        int stillCount = 0;
        while (stillCount < 2)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (200);
            auto next = shoot();
            stillCount = same (previous, next) ? stillCount + 1 : 0;
            previous = next;
        }
        return true;
    }

    bool waitForStillPicture() const
    {
        return waitForStill ([this] { return capture (editorWithoutMeters()); });
    }

    // A dialog of the program's, once it has stopped changing.
    bool waitForStillWindow (unsigned long shown) const
    {
        return waitForStill ([this, shown] { return screen.capture (shown); });
    }

    const juce::File home;
    const juce::File renders { VEXMIRE_GUI_RENDER_DIR };
    X11Screen screen;
    juce::ChildProcess program;
    unsigned long window = 0;
};
