/*
 * Keeps the program's top-level window inside the usable area of a display, and sizes a square
 * component so that its window fits there. Both component functions find the top-level window and
 * its native peer, add the peer's frame to the window's screen bounds, and pick the display that
 * this outer rectangle covers most. Without a peer or a display they leave the window as it is, or
 * return the wanted edge unchanged.
 */
#include "gui/WindowOnScreen.h"

namespace Gui
{
// Example: a window at x 900 that is 300 wide, in an area whose right edge is 1000, moves to x
// 700. A window 1200 wide in an area from 0 to 1000 first goes to x -200, then back to x 0.
juce::Rectangle<int> placedInside (juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    auto placed = window;

    if (placed.getRight() > area.getRight())
        placed.setX (area.getRight() - placed.getWidth());
    if (placed.getBottom() > area.getBottom())
        placed.setY (area.getBottom() - placed.getHeight());

    // Last, so that these edges win for a window too large to fit.
    if (placed.getX() < area.getX())
        placed.setX (area.getX());
    if (placed.getY() < area.getY())
        placed.setY (area.getY());

    return placed;
}

// Example: in a 1000 x 800 area, with a frame of 4 across and 32 down and extra (0, 40), the
// square fits 996 across and 728 down. A wanted edge of 900 gives 728. smallest is applied last,
// so it wins even when it does not fit.
int largestFittingSquare (int wanted, int smallest, juce::Rectangle<int> area, juce::BorderSize<int> frame,
                          juce::Point<int> extra)
{
    const int fitsAcross = area.getWidth() - frame.getLeftAndRight() - extra.x;
    const int fitsDown = area.getHeight() - frame.getTopAndBottom() - extra.y;
    return juce::jmax (smallest, juce::jmin (wanted, fitsAcross, fitsDown));
}

namespace
{
// The title bar and borders that the window manager draws lie outside the
// window's own bounds.
juce::BorderSize<int> frameOf (juce::ComponentPeer& peer)
{
    if (const auto frameSize = peer.getFrameSizeIfPresent())
        return *frameSize;
    return {};
}
} // namespace

int largestFittingSquare (juce::Component& component, int wanted, int smallest)
{
    auto* window = component.getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return wanted;

    const auto frame = frameOf (*peer);
    // The outer rectangle, title bar and borders included, which is what must lie on screen.
    const auto framed = frame.addedTo (window->getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (framed);
    if (display == nullptr)
        return wanted;

    // The shell's banner above the editor, or anything else the window adds.
    const juce::Point<int> extra (window->getWidth() - component.getWidth(), window->getHeight() - component.getHeight());
    return largestFittingSquare (wanted, smallest, display->userArea, frame, extra);
}

void keepWindowOnScreen (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;

    const auto frame = frameOf (*peer);
    const auto framed = frame.addedTo (window->getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (framed);
    if (display == nullptr)
        return;

    const auto placed = placedInside (framed, display->userArea);
    // The window moves only when clamping changed its place.
    if (placed != framed)
        window->setTopLeftPosition (frame.subtractedFrom (placed).getPosition());
}
} // namespace Gui
