/*
 * Drives an X display for GUI tests through Xlib and XTest. It finds a viewable window by exact
 * title with a depth-first walk of the window tree, reads the window's root-relative bounds,
 * copies its pixels from the root window, fakes pointer, button and key events, and writes
 * _NET_FRAME_EXTENTS. The constructor installs a process-wide error handler that ignores X errors,
 * and the destructor puts the previous one back. The other methods use the display unchecked, so
 * callers check isOpen first. A static object creates window-manager atoms when the program
 * starts.
 */
#include "X11Screen.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

struct X11Screen::Connection
{
    Display* display = nullptr;
    // The handler that was active before construction; the destructor reinstates it.
    int (*previousErrorHandler) (Display*, XErrorEvent*) = nullptr;
};

namespace
{

// A window can go away between finding and reading it; Xlib's default handler
// would end the test program.
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

// Returns an empty string when the property is missing or unreadable, or when it is not 8-bit
// data. Xlib counts the 1024 length in 32-bit units, so at most 4096 bytes are read.
juce::String textProperty (Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    juce::String text;
    if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                            &remaining, &data)
            == Success
        && data != nullptr)
    {
        if (format == 8)
            text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
        XFree (data);
    }
    return text;
}

// JUCE writes the title as UTF-8 into WM_NAME; others use _NET_WM_NAME.
juce::String windowTitle (Display* display, Window window)
{
    const auto title = textProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False));
    return title.isNotEmpty() ? title : textProperty (display, window, XA_WM_NAME);
}

// Returns the first viewable window with exactly this title in depth-first order, a parent before
// its children, or 0 when none matches.
Window findInTree (Display* display, Window window, const juce::String& title)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
        && windowTitle (display, window) == title)
        return window;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished makes the query fail, and its subtree is then skipped.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findInTree (display, children[i], title);
    if (children != nullptr)
        XFree (children);
    return found;
}

// Counts the zero bits below a colour mask's lowest set bit. For example, mask 0xff0000 gives 16,
// and mask 0 gives 0.
int shiftFor (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// JUCE sets and reads window-manager properties of its windows by atoms that
// it only looks up and that a window manager creates. A bare Xvfb has none,
// and a request with the missing atom ends the program; so these atoms are
// made here, before JUCE opens its display, on a connection that stays open
// while the program runs (an Xvfb forgets its atoms when its last client goes).
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        // With no display configured, nothing is created, so tests without X can still start.
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    Display* display = nullptr;
};

// Built during static initialisation, before main runs, and never closed.
const WindowManagerAtoms windowManagerAtoms;

} // namespace

X11Screen::X11Screen() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    // The handler is installed even when the display failed to open.
    connection->previousErrorHandler = XSetErrorHandler (ignoreErrors);
}

X11Screen::~X11Screen()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
    XSetErrorHandler (connection->previousErrorHandler);
}

bool X11Screen::isOpen() const
{
    return connection->display != nullptr;
}

unsigned long X11Screen::findWindow (const juce::String& title) const
{
    auto* display = connection->display;
    return findInTree (display, DefaultRootWindow (display), title);
}

// Polls every 50 ms and returns 0 once the millisecond counter passes the deadline.
unsigned long X11Screen::waitForWindow (const juce::String& title, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (auto window = findWindow (title))
            return window;
        if (juce::Time::getMillisecondCounter() > end)
            return 0;
        juce::Thread::sleep (50);
    }
}

// The position is the window's origin translated to root coordinates, and the size is the window's
// own, without any frame. An empty rectangle means the window could not be read.
juce::Rectangle<int> X11Screen::screenBounds (unsigned long window) const
{
    auto* display = connection->display;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void X11Screen::moveWindow (unsigned long window, juce::Point<int> position) const
{
    XMoveWindow (connection->display, window, position.x, position.y);
    // Waits until the server has carried out the move, so bounds read next show it.
    XSync (connection->display, False);
}

juce::Image X11Screen::capture (unsigned long window) const
{
    auto* display = connection->display;
    const auto bounds = screenBounds (window);
    if (bounds.isEmpty())
        return {};

    // Read from the root window, so that whatever the window shows (its own
    // children and embedded windows included) is read as it is on the screen.
    XImage* pixels = XGetImage (display, DefaultRootWindow (display), bounds.getX(), bounds.getY(),
                                (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight(), AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};

    // Each channel is masked and then shifted down; with red mask 0xff0000, for example, the red
    // byte is bits 16 to 23.
    const int redShift = shiftFor (pixels->red_mask), greenShift = shiftFor (pixels->green_mask),
              blueShift = shiftFor (pixels->blue_mask);

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false);
    juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            const unsigned long value = XGetPixel (pixels, x, y);
            // Colour built from three channels is opaque, so the image carries no transparency
            // from the screen.
            out.setPixelColour (x, y,
                                juce::Colour ((juce::uint8) ((value & pixels->red_mask) >> redShift),
                                              (juce::uint8) ((value & pixels->green_mask) >> greenShift),
                                              (juce::uint8) ((value & pixels->blue_mask) >> blueShift)));
        }

    XDestroyImage (pixels);
    return image;
}

// The position is relative to the window's top-left corner. Screen -1 tells XTest to use the
// screen the pointer is on.
void X11Screen::movePointer (unsigned long window, juce::Point<int> position) const
{
    auto* display = connection->display;
    const auto bounds = screenBounds (window);
    XTestFakeMotionEvent (display, -1, bounds.getX() + position.x, bounds.getY() + position.y, CurrentTime);
    XFlush (display);
}

void X11Screen::click (unsigned long window, juce::Point<int> position) const
{
    auto* display = connection->display;
    movePointer (window, position);
    // The pauses let the application see the move, then the press and release of button 1 as
    // separate events.
    juce::Thread::sleep (50);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    juce::Thread::sleep (50);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
}

namespace
{
void pressKey (Display* display, KeySym key)
{
    const auto code = XKeysymToKeycode (display, key);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XFlush (display);
    juce::Thread::sleep (30);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    XFlush (display);
}
} // namespace

void X11Screen::pressEscape() const
{
    pressKey (connection->display, XK_Escape);
}

void X11Screen::pressReturn() const
{
    pressKey (connection->display, XK_Return);
}

void X11Screen::setFrameExtents (unsigned long window, juce::BorderSize<int> frame) const
{
    auto* display = connection->display;
    // Left, right, top, bottom.
    const long extents[] = { frame.getLeft(), frame.getRight(), frame.getTop(), frame.getBottom() };
    XChangeProperty (display, (Window) window, XInternAtom (display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (extents), 4);
    XFlush (display);
}

void X11Screen::scroll (unsigned long window, juce::Point<int> position, int notches) const
{
    auto* display = connection->display;
    movePointer (window, position);
    juce::Thread::sleep (50);
    // Buttons 4 and 5 are the X wheel's up and down. Zero notches sends no events but still moves
    // the pointer.
    const unsigned int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs (notches); ++i)
    {
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XFlush (display);
        juce::Thread::sleep (50);
    }
}

// The whole default screen from the origin, with no allowance for panels.
juce::Rectangle<int> X11Screen::screenArea() const
{
    auto* display = connection->display;
    const int screen = DefaultScreen (display);
    return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
}
