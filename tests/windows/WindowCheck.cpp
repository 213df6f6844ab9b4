// The window check of scripts/test-windows, a Linux program that looks at the
// Windows standalone program's window under Wine from outside, through the X
// server, as a user would:
//
//   vexmire_window_check <window title> <folder for the shots>
//       Waits for the window and for its picture to settle, then clicks P2
//       with a real pointer event, moves the pointer away and waits for P2's
//       area to show the change. Writes the shots before and after the click
//       into the folder. Exit code 1 when the window does not change.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "gui/ImagePlacement.h"
#include "tests/gui/X11Screen.h"

#include <cstdlib>
#include <iostream>
#include <unordered_set>

namespace
{

// A two-core machine may take long over Wine's first start and the program's
// first paint; each wait ends as soon as its condition holds.
constexpr int windowTimeoutMs = 120000;
constexpr int settleTimeoutMs = 60000;
constexpr int changeTimeoutMs = 30000;
constexpr int shotIntervalMs = 500;
// Lit and unlit P2 differ by far more than a stray pixel would make.
constexpr double changedDifference = 2.0;

double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    if (area.isEmpty())
        return 0.0;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The editor fills the window's width and its bottom; above it the shell may
// show its muted-input notice.
juce::Rectangle<int> p2Area (juce::Rectangle<int> window)
{
    const auto& p2 = Gui::placement::buttons[6];
    const double scale = window.getWidth() / (double) Gui::placement::designSize;
    const int top = window.getHeight() - window.getWidth();
    return juce::Rectangle<double> (p2.x, p2.y, p2.width, p2.height)
        .transformedBy (juce::AffineTransform::scale ((float) scale).translated (0.0f, (float) top))
        .getSmallestIntegerContainer();
}

// A window that has not painted yet shows one colour, or a few: its first
// paint must not pass for a redraw after the click.
bool isPainted (const juce::Image& shot)
{
    constexpr size_t fewColours = 100;
    const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
    std::unordered_set<juce::uint32> colours;
    for (int y = 0; y < shot.getHeight() && colours.size() < fewColours; ++y)
        for (int x = 0; x < shot.getWidth() && colours.size() < fewColours; ++x)
            colours.insert (pixels.getPixelColour (x, y).getARGB());
    return colours.size() >= fewColours;
}

// Shots until two in a row are the same and painted; an invalid image when
// the window keeps changing, stays unpainted or goes.
juce::Image settledShot (const X11Screen& screen, unsigned long window)
{
    auto previous = screen.capture (window);
    for (int waited = 0; waited < settleTimeoutMs && previous.isValid(); waited += shotIntervalMs)
    {
        juce::Thread::sleep (shotIntervalMs);
        auto shot = screen.capture (window);
        if (shot.isValid() && shot.getBounds() == previous.getBounds()
            && meanDifference (shot, previous, shot.getBounds()) == 0.0 && isPainted (shot))
            return shot;
        previous = shot;
    }
    return {};
}

int check (const juce::String& title, const juce::File& folder)
{
    X11Screen screen;
    if (! screen.isOpen())
    {
        std::cerr << "FAILED: no X display" << std::endl;
        return 1;
    }

    const auto window = screen.waitForWindow (title, windowTimeoutMs);
    if (window == 0)
    {
        std::cerr << "FAILED: no window titled " << title << std::endl;
        return 1;
    }
    // Wholly on the screen, so that it can be read.
    screen.moveWindow (window, { 0, 0 });

    const auto before = settledShot (screen, window);
    if (! before.isValid())
    {
        std::cerr << "FAILED: the window did not paint, or its picture did not settle" << std::endl;
        return 1;
    }
    writePng (before, folder.getChildFile ("window-before.png"));

    const auto bounds = screen.screenBounds (window);
    const auto p2 = p2Area (bounds.withZeroOrigin());
    std::cout << "window " << bounds.toString() << ", P2 at " << p2.toString() << std::endl;

    screen.click (window, p2.getCentre());
    // Off every control, so that a hover image cannot pass for the click's effect.
    screen.movePointer (window, { bounds.getWidth() / 2, bounds.getHeight() - 4 });

    double difference = 0.0;
    juce::Image after;
    for (int waited = 0; waited < changeTimeoutMs; waited += shotIntervalMs)
    {
        juce::Thread::sleep (shotIntervalMs);
        after = screen.capture (window);
        difference = after.isValid() ? meanDifference (before, after, p2) : 0.0;
        if (difference > changedDifference)
            break;
    }
    if (after.isValid())
        writePng (after, folder.getChildFile ("window-after.png"));

    std::cout << "P2's area changed by " << difference << " (mean per channel, 0 to 255)" << std::endl;
    if (difference <= changedDifference)
    {
        std::cerr << "FAILED: the click on P2 did not change the window within " << changeTimeoutMs / 1000 << " s"
                  << std::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc == 3)
        return check (juce::String::fromUTF8 (argv[1]), juce::File (juce::String::fromUTF8 (argv[2])));

    std::cerr << "usage: vexmire_window_check <window title> <folder for the shots>\n";
    return 2;
}
