#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ImageComparison.h"
#include "X11Screen.h"
#include "gui/ImagePlacement.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <pthread.h>
#include <sched.h>

namespace
{

namespace placement = Gui::placement;

constexpr int editorSize = 735; // the editor opens at scale 0.75

// A component's bounds as the editor places it, by fractions of its size.
juce::Rectangle<int> placed (placement::Fractions f, int size)
{
    return { juce::roundToInt (f.x * (float) size), juce::roundToInt (f.y * (float) size),
             juce::roundToInt (f.width * (float) size), juce::roundToInt (f.height * (float) size) };
}

// The two meters and their clip lamps, which show levels rather than the state.
std::vector<juce::Rectangle<int>> levelDisplays (int size)
{
    return { placed (placement::inputMeter, size), placed (placement::outputMeter, size),
             placed (placement::inputClipLamp, size), placed (placement::outputClipLamp, size) };
}

// The standalone program started as a user starts it the first time: a HOME
// and TMPDIR of its own, emptied before every launch, so there are no saved
// settings and no saved state. Looked at from outside through the X server;
// the display has no audio device, so the program never plays.
class StandaloneStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isOpen()) << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE (juce::File (VEXMIRE_STANDALONE_PROGRAM).existsAsFile()) << VEXMIRE_STANDALONE_PROGRAM;
    }

    void TearDown() override { quit(); }

    // Starts the program with fresh settings, prefixed by launcher (for
    // example taskset), and waits for its window.
    void launch (const juce::StringArray& launcher = {})
    {
        quit();
        home.deleteRecursively();
        ASSERT_TRUE (home.getChildFile ("tmp").createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", home.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);

        auto command = launcher;
        command.add (VEXMIRE_STANDALONE_PROGRAM);
        ASSERT_TRUE (program.start (command, 0));
        window = screen.waitForWindow ("Vexmire", 30000);
        ASSERT_NE (window, 0ul) << "no window titled Vexmire";
        screen.moveWindow (window, { 0, 0 });
        // No hover image may show: the pointer goes off the window.
        screen.movePointer (window, { 1200, 1000 });
    }

    void quit()
    {
        if (program.isRunning())
            program.kill();
        program.waitForProcessToFinish (5000);
        window = 0;
    }

    // The editor fills the window's width and its bottom; above it the
    // shell may show its muted-input notice.
    juce::Point<int> editorOrigin() const { return { 0, screen.screenBounds (window).getHeight() - editorSize }; }

    // The window with its level displays blacked out.
    juce::Image captureWithoutLevels() const
    {
        auto shot = screen.capture (window);
        if (! shot.isValid())
            return shot;
        juce::Graphics g (shot);
        g.setColour (juce::Colours::black);
        for (const auto& area : levelDisplays (editorSize))
            g.fillRect (area + editorOrigin());
        return shot;
    }

    // Has the X server ask the program to redraw its whole window, as after
    // it was uncovered. JUCE's renderer draws a scaled image a step apart at
    // some pixels depending on the area one paint covers; which areas the X
    // server asked for while the window came up is chance.
    void exposeWholeWindow() const
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            XClearArea (display, (::Window) window, 0, 0, 0, 0, True);
            XCloseDisplay (display);
        }
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        return differingPixels (a, b) == 0;
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += pixelsA.getPixelColour (x, y) != pixelsB.getPixelColour (x, y) ? 1 : 0;
        return count;
    }

    // The window once it holds the editor and has stopped changing outside
    // its level displays: the same for a whole second of captures. Invalid
    // after timeoutMs.
    juce::Image settledWindow (int timeoutMs = 20000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        juce::Image last;
        int sameInARow = 0;
        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (250);
            // The shell shows its window before the editor has given it its size.
            const auto bounds = screen.screenBounds (window);
            if (bounds.getWidth() != editorSize || bounds.getHeight() < editorSize)
                continue;
            const auto shot = captureWithoutLevels();
            sameInARow = samePixels (shot, last) ? sameInARow + 1 : 0;
            if (sameInARow == 4)
                return screen.capture (window);
            last = shot;
        }
        return {};
    }

    const juce::File home { juce::File (VEXMIRE_GUI_RENDER_DIR).getSiblingFile ("standalone-start-home") };
    const juce::File renders { VEXMIRE_GUI_RENDER_DIR };
    X11Screen screen;
    juce::ChildProcess program;
    unsigned long window = 0;
};

// Busy loops that keep the given cores fully loaded while they live.
class BusyCores
{
public:
    explicit BusyCores (const std::vector<int>& cores)
    {
        for (const int core : cores)
            threads.emplace_back ([this, core] {
                cpu_set_t set;
                CPU_ZERO (&set);
                CPU_SET (core, &set);
                pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
                while (! stop.load (std::memory_order_relaxed))
                {
                }
            });
    }

    ~BusyCores()
    {
        stop = true;
        for (auto& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

// The first two cores this test may run on.
std::vector<int> twoCores()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    sched_getaffinity (0, sizeof (set), &set);
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE && cores.size() < 2; ++core)
        if (CPU_ISSET (core, &set))
            cores.push_back (core);
    return cores;
}

TEST_F (StandaloneStartTest, lampsAreDarkAndMetersEmptyBeforeAnyAudio)
{
    launch();
    const auto shot = settledWindow();
    ASSERT_TRUE (shot.isValid()) << "the window never settled";
    EXPECT_TRUE (ImageComparison::writePng (shot, renders.getChildFile ("standalone-start.png")));

    const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
    const auto origin = editorOrigin();
    const auto displays = levelDisplays (editorSize);
    const char* names[] = { "input meter", "output meter", "input clip lamp", "output clip lamp" };

    for (size_t i = 0; i < displays.size(); ++i)
    {
        const auto area = displays[i] + origin;
        ASSERT_FALSE (area.isEmpty());
        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += pixels.getPixelColour (x, y).getBrightness() > 0.25f ? 1 : 0;
        EXPECT_EQ (lit, 0) << names[i] << " at " << area.toString() << " shows a level";
    }
}

TEST_F (StandaloneStartTest, tenLaunchesOnTwoBusyCoresOpenTheSameFirstWindow)
{
    const auto cores = twoCores();
    ASSERT_EQ (cores.size(), 2u);
    const juce::String coreList = juce::String (cores[0]) + "," + juce::String (cores[1]);
    const BusyCores load (cores);

    // The different first windows seen, each with the launch that showed it first.
    std::vector<std::pair<juce::Image, int>> distinct;
    for (int run = 1; run <= 10; ++run)
    {
        SCOPED_TRACE ("launch " + juce::String (run));
        launch ({ "taskset", "-c", coreList });
        ASSERT_TRUE (settledWindow().isValid()) << "the window never settled";
        exposeWholeWindow();
        ASSERT_TRUE (settledWindow().isValid()) << "the window never settled after a redraw";
        const auto shot = captureWithoutLevels();
        EXPECT_TRUE (ImageComparison::writePng (shot, renders.getChildFile ("standalone-launch-" + juce::String (run) + ".png")));
        quit();

        bool seen = false;
        for (const auto& [image, firstRun] : distinct)
            seen = seen || samePixels (shot, image);
        if (seen)
            continue;

        if (! distinct.empty())
        {
            const auto& first = distinct.front().first;
            ADD_FAILURE() << "launch " << run << " differs from launch 1: "
                          << (shot.getBounds() == first.getBounds() ? juce::String (differingPixels (shot, first)) + " pixels"
                                                                    : "window " + shot.getBounds().toString() + ", not "
                                                                          + first.getBounds().toString());
        }
        distinct.push_back ({ shot, run });
    }
    std::cout << distinct.size() << (distinct.size() == 1 ? " first window" : " different first windows") << " in 10 launches" << std::endl;
}

} // namespace
