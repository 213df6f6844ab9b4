#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
// Where a window with these bounds goes so that it lies wholly inside area:
// moved, never resized. A window larger than the area keeps its top and left
// edges inside it, where its title bar and menu are.
juce::Rectangle<int> placedInside (juce::Rectangle<int> window, juce::Rectangle<int> area);

// Moves the top-level window that holds component, native frame included, into
// the usable area of the display it covers most. For windows of the program's
// own (the standalone program's); a host's window is the host's business.
// Message thread.
void keepWindowOnScreen (juce::Component& component);
} // namespace Gui
