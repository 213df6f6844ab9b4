#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
// Where a window with these bounds goes so that it lies wholly inside area:
// moved, never resized. A window larger than the area keeps its top and left
// edges inside it, where its title bar and menu are.
juce::Rectangle<int> placedInside (juce::Rectangle<int> window, juce::Rectangle<int> area);

// The largest edge, at most wanted and at least smallest, of a square whose
// window fits wholly inside area once the window adds extra around the square
// (a banner above it) and the window manager its frame.
int largestFittingSquare (int wanted, int smallest, juce::Rectangle<int> area, juce::BorderSize<int> frame,
                          juce::Point<int> extra);

// The same for a square component inside the program's own top-level window,
// in the usable area of the display that the window covers most: what the
// window holds besides the component and its native frame count. wanted where
// the component has no window on the desktop.
int largestFittingSquare (juce::Component& component, int wanted, int smallest);

// Moves the top-level window that holds component, native frame included, into
// the usable area of the display it covers most. For windows of the program's
// own (the standalone program's); a host's window is the host's business.
// Message thread.
void keepWindowOnScreen (juce::Component& component);
} // namespace Gui
