// rkw_xdrive: input for the X display in DISPLAY, one step per argument group.
//   rkw_xdrive move X Y | click X Y [button] | down [button] | up [button] | key KEYSYM | windows ...
// Coordinates are the root window's. Every step is flushed and synchronised
// before the next, so the program under test sees them in order. "windows"
// prints one line "id x y width height" per viewable top-level window, in
// stacking order (topmost last), for scripts that wait for a window or menu.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: rkw_xdrive (move X Y | click X Y [button] | down [button] | up [button] | key KEYSYM "
                          "| windows)...\n");
    return 2;
}

bool number (const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol (text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    value = (int) v;
    return true;
}

void settle (Display* display)
{
    XFlush (display);
    XSync (display, False);
}

void listWindows (Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (display, children[i], &a) && a.map_state == IsViewable)
            std::printf ("%lu %d %d %d %d\n", (unsigned long) children[i], a.x, a.y, a.width, a.height);
    }
    if (children != nullptr)
        XFree (children);
    std::fflush (stdout);
}
}

int main (int argc, char** argv)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "rkw_xdrive: cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        std::fprintf (stderr, "rkw_xdrive: the display has no XTest extension\n");
        return 1;
    }

    // An optional button number follows some steps.
    auto button = [&] (int& i) {
        int b = 1;
        if (i + 1 < argc && number (argv[i + 1], b))
            ++i;
        return (unsigned int) b;
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string step = argv[i];
        if (step == "move" || step == "click")
        {
            int x = 0, y = 0;
            if (i + 2 >= argc || ! number (argv[i + 1], x) || ! number (argv[i + 2], y))
                return usage();
            i += 2;
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            settle (display);
            if (step == "click")
            {
                const auto b = button (i);
                // Apart in time, as a hand would be, so the program sees a press and then a release.
                std::this_thread::sleep_for (std::chrono::milliseconds (60));
                XTestFakeButtonEvent (display, b, True, CurrentTime);
                settle (display);
                std::this_thread::sleep_for (std::chrono::milliseconds (60));
                XTestFakeButtonEvent (display, b, False, CurrentTime);
                settle (display);
            }
        }
        else if (step == "down" || step == "up")
        {
            XTestFakeButtonEvent (display, button (i), step == "down" ? True : False, CurrentTime);
            settle (display);
        }
        else if (step == "key")
        {
            if (i + 1 >= argc)
                return usage();
            const KeySym sym = XStringToKeysym (argv[++i]);
            const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (display, sym) : 0;
            if (code == 0)
            {
                std::fprintf (stderr, "rkw_xdrive: unknown key %s\n", argv[i]);
                return 1;
            }
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            settle (display);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
            settle (display);
        }
        else if (step == "windows")
        {
            listWindows (display);
        }
        else
            return usage();
    }
    XCloseDisplay (display);
    return 0;
}
