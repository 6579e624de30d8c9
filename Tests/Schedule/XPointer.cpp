// Drives the X server's pointer and keyboard through the XTest extension, the
// way a user's hand would, for scripts that run the real program under Xvfb.
//   rkw_xpointer find TEXT          x y width height of the first window whose name holds TEXT
//   rkw_xpointer click X Y          left click at a screen point
//   rkw_xpointer drag X1 Y1 X2 Y2   press, move one pixel at a time, release
//   rkw_xpointer key NAME           press and release a key (X keysym name, e.g. Return)
//   rkw_xpointer pixel X Y          the colour at a screen point, as RRGGBB
//   rkw_xpointer ink X Y WIDTH      how many pixels of a one-pixel row are not black
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
void pause (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

std::string windowName (Display* d, Window w)
{
    std::string result;
    XTextProperty property;
    if (XGetWMName (d, w, &property) && property.value != nullptr)
    {
        result.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }
    return result;
}

bool findWindow (Display* d, Window w, const char* text, int& x, int& y, int& width, int& height)
{
    const auto name = windowName (d, w);
    if (! name.empty())
    {
        const bool match = name.find (text) != std::string::npos;
        XWindowAttributes a;
        if (match && XGetWindowAttributes (d, w, &a) && a.map_state == IsViewable)
        {
            Window child;
            XTranslateCoordinates (d, w, DefaultRootWindow (d), 0, 0, &x, &y, &child);
            width = a.width;
            height = a.height;
            return true;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (! XQueryTree (d, w, &root, &parent, &children, &n))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < n && ! found; ++i)
        found = findWindow (d, children[i], text, x, y, width, height);
    if (children != nullptr)
        XFree (children);
    return found;
}

void moveTo (Display* d, int x, int y)
{
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
}

void button (Display* d, bool down)
{
    XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime);
    XSync (d, False);
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: rkw_xpointer find|click|drag|key ...\n");
        return 2;
    }
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        std::fprintf (stderr, "rkw_xpointer: no display\n");
        return 1;
    }
    int eventBase, errorBase, major, minor;
    if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        std::fprintf (stderr, "rkw_xpointer: the X server has no XTest\n");
        return 1;
    }
    const std::string command = argv[1];
    const auto arg = [&] (int i) { return i < argc ? std::atoi (argv[i]) : 0; };
    int result = 0;
    if (command == "find" && argc > 2)
    {
        int x = 0, y = 0, w = 0, h = 0;
        if (findWindow (d, DefaultRootWindow (d), argv[2], x, y, w, h))
            std::printf ("%d %d %d %d\n", x, y, w, h);
        else
            result = 1;
    }
    else if (command == "click")
    {
        moveTo (d, arg (2), arg (3));
        pause (50);
        button (d, true);
        pause (50);
        button (d, false);
    }
    else if (command == "drag")
    {
        const int x1 = arg (2), y1 = arg (3), x2 = arg (4), y2 = arg (5);
        moveTo (d, x1, y1);
        pause (50);
        button (d, true);
        const int steps = std::max (std::abs (x2 - x1), std::abs (y2 - y1));
        for (int i = 1; i <= steps; ++i)
        {
            moveTo (d, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
            pause (10);
        }
        pause (50);
        button (d, false);
    }
    else if (command == "pixel" || command == "ink")
    {
        const int width = command == "ink" ? std::max (1, arg (4)) : 1;
        XImage* image = XGetImage (d, DefaultRootWindow (d), arg (2), arg (3), (unsigned) width, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 1;
        int inked = 0;
        for (int x = 0; x < width; ++x)
            inked += (XGetPixel (image, x, 0) & 0xffffff) != 0 ? 1 : 0;
        if (command == "pixel")
            std::printf ("%06lx\n", XGetPixel (image, 0, 0) & 0xffffff);
        else
            std::printf ("%d\n", inked);
        XDestroyImage (image);
    }
    else if (command == "key" && argc > 2)
    {
        const KeyCode code = XKeysymToKeycode (d, XStringToKeysym (argv[2]));
        XTestFakeKeyEvent (d, code, True, CurrentTime);
        XTestFakeKeyEvent (d, code, False, CurrentTime);
        XSync (d, False);
    }
    else
    {
        std::fprintf (stderr, "rkw_xpointer: unknown command %s\n", command.c_str());
        result = 2;
    }
    XCloseDisplay (d);
    return result;
}
