/*
 * Puts a CLAP editor into a plain X11 window and feeds it pointer and key events through the XTest
 * extension, so that input reaches it by way of the X server. Construction opens a display
 * connection, creates the editor and embeds it in the new window. The input calls share that
 * connection and flush it, as nothing here runs an event loop that would send the requests. The
 * editor can go before the window does, so a button can still be released after closing.
 */
#include "ClapEditorWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

struct ClapEditorWindow::X11
{
    Display* display = XOpenDisplay (nullptr);
    Window window = 0;
};

ClapEditorWindow::ClapEditorWindow (ClapPlugin& pluginToShow)
    : plugin (pluginToShow), x11 (std::make_unique<X11>())
{
    if (x11->display == nullptr)
        throw std::runtime_error ("no X display");

    const auto* clap = plugin.getPlugin();
    const auto* gui = plugin.gui();

    if (gui == nullptr || !gui->is_api_supported (clap, CLAP_WINDOW_API_X11, false)
        || !gui->create (clap, CLAP_WINDOW_API_X11, false))
    {
        // A constructor that throws gets no destructor call, so each failure path has to free what
        // was opened up to there.
        XCloseDisplay (x11->display);
        throw std::runtime_error ("the plug-in has no X11 editor");
    }

    open = true;
    uint32_t width = 0, height = 0;
    gui->get_size (clap, &width, &height);
    auto* display = x11->display;
    x11->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, width, height, 0, 0, 0);
    XStoreName (display, x11->window, "Krellform CLAP editor");
    XMapWindow (display, x11->window);
    // The server must have created the window before its id goes to the plug-in, which may use a
    // connection of its own.
    XSync (display, False);

    clap_window parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = x11->window;

    if (!gui->set_parent (clap, &parent) || !gui->show (clap))
    {
        close();
        XDestroyWindow (display, x11->window);
        XCloseDisplay (display);
        throw std::runtime_error ("the editor did not attach to its window");
    }
}

ClapEditorWindow::~ClapEditorWindow()
{
    close();
    XDestroyWindow (x11->display, x11->window);
    XCloseDisplay (x11->display);
}

void ClapEditorWindow::close()
{
    // The flag keeps the editor from being destroyed twice when a test has closed it before the
    // destructor does.
    if (open)
        plugin.gui()->destroy (plugin.getPlugin());

    open = false;
}

bool ClapEditorWindow::editorShows() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool shows = false;

    if (XQueryTree (x11->display, x11->window, &root, &parent, &children, &count) == 0)
        return false;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // IsViewable needs the child and its ancestors mapped; a mapped child in an unmapped
        // window does not count.
        shows = shows || (XGetWindowAttributes (x11->display, children[i], &attributes) != 0 && attributes.map_state == IsViewable);
    }

    XFree (children);
    return shows;
}

void ClapEditorWindow::moveTo (juce::Point<int> point)
{
    int x = 0, y = 0;
    Window child = 0;
    // XTest moves the pointer in root window coordinates, so the editor's point is translated
    // first, wherever the window stands by now.
    XTranslateCoordinates (x11->display, x11->window, DefaultRootWindow (x11->display), point.x, point.y, &x, &y, &child);
    XTestFakeMotionEvent (x11->display, -1, x, y, CurrentTime);
    XFlush (x11->display);
}

void ClapEditorWindow::button (bool pressed)
{
    XTestFakeButtonEvent (x11->display, 1, pressed ? True : False, CurrentTime);
    XFlush (x11->display);
}

void ClapEditorWindow::press (Key key)
{
    const auto code = XKeysymToKeycode (x11->display, key == Key::tab ? XK_Tab : XK_Right);
    XTestFakeKeyEvent (x11->display, code, True, CurrentTime);
    XTestFakeKeyEvent (x11->display, code, False, CurrentTime);
    XFlush (x11->display);
}
