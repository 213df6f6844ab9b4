#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// The X display that the tests run under (Xvfb), seen from outside a program:
// finds another process's windows by title, reads their pixels and sends them
// real pointer and key events through the XTEST extension, as a user would.
class X11Screen
{
public:
    X11Screen();
    ~X11Screen();

    bool isOpen() const;

    // The first mapped window, anywhere in the tree, whose title is exactly
    // title; 0 while there is none.
    unsigned long findWindow (const juce::String& title) const;
    // Waits up to timeoutMs for findWindow() to find one.
    unsigned long waitForWindow (const juce::String& title, int timeoutMs) const;

    // The window's area on the screen, or an empty rectangle for a window that
    // no longer exists.
    juce::Rectangle<int> screenBounds (unsigned long window) const;

    // Moves a top-level window so that its top-left corner is at position on
    // the screen (there is no window manager to ask).
    void moveWindow (unsigned long window, juce::Point<int> position) const;

    // The window's pixels as they are on the screen now, children included;
    // the window must lie wholly on the screen.
    juce::Image capture (unsigned long window) const;

    // A left click at a point of the window, in window coordinates.
    void click (unsigned long window, juce::Point<int> position) const;
    // Moves the pointer there without clicking.
    void movePointer (unsigned long window, juce::Point<int> position) const;
    // Presses and releases the Escape or the Return key on the window that
    // has the focus.
    void pressEscape() const;
    void pressReturn() const;

    // Says, as a window manager does (_NET_FRAME_EXTENTS), that the window's
    // frame adds these borders around it. No frame is drawn and the window
    // is not moved: there is no window manager.
    void setFrameExtents (unsigned long window, juce::BorderSize<int> frame) const;

    // Turns the mouse wheel at a point of the window by notches, away from
    // the user (up) for positive counts, as a wheel mouse does: one press
    // and release of button 4 (up) or 5 (down) per notch.
    void scroll (unsigned long window, juce::Point<int> position, int notches) const;
    // The whole screen, the root window's area.
    juce::Rectangle<int> screenArea() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
