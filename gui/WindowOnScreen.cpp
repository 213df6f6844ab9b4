#include "gui/WindowOnScreen.h"

namespace Gui
{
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

void keepWindowOnScreen (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;

    // The title bar and borders that the window manager draws lie outside the
    // window's own bounds.
    juce::BorderSize<int> frame;
    if (const auto frameSize = peer->getFrameSizeIfPresent())
        frame = *frameSize;

    const auto framed = frame.addedTo (window->getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (framed);
    if (display == nullptr)
        return;

    const auto placed = placedInside (framed, display->userArea);
    if (placed != framed)
        window->setTopLeftPosition (frame.subtractedFrom (placed).getPosition());
}
} // namespace Gui
