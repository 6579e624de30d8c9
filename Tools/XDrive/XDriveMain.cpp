// rkw_xdrive: input for the X display in DISPLAY, one step per argument group.
//   rkw_xdrive move X Y | click X Y [button] | drag X1 Y1 X2 Y2 [button] | down [button] | up [button]
//              | key KEYSYM | windows | find TEXT | shot FILE X Y W H | green X Y W H | pixel X Y
//              | ink X Y WIDTH ...
// Coordinates are the root window's. Every step is flushed and synchronised
// before the next, so the program under test sees them in order. "drag"
// presses, moves one pixel at a time and releases. "windows" prints one line
// "id x y width height" per viewable top-level window, in stacking order
// (topmost last), for scripts that wait for a window or menu. "find" prints
// "x y width height" of the first viewable window at any depth whose name
// holds TEXT, and fails when there is none. "shot" writes that part of the
// screen as a PNG; "green" prints how many of its pixels are clearly green
// (green above red and blue by 38 of 255); "pixel" prints the colour at a
// point as RRGGBB; "ink" prints how many pixels of a one-pixel row of WIDTH
// are not black.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: rkw_xdrive (move X Y | click X Y [button] | drag X1 Y1 X2 Y2 [button] | down [button] "
                          "| up [button] | key KEYSYM | windows | find TEXT | shot FILE X Y W H | green X Y W H "
                          "| pixel X Y | ink X Y WIDTH)...\n");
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

// Reads the next n arguments as numbers into out, moving i past them.
bool numbers (int argc, char** argv, int& i, int* out, int n)
{
    for (int k = 0; k < n; ++k)
        if (i + 1 >= argc || ! number (argv[++i], out[k]))
            return false;
    return true;
}

void pause (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

void moveTo (Display* display, int x, int y)
{
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    settle (display);
}

void press (Display* display, unsigned int button, bool down)
{
    XTestFakeButtonEvent (display, button, down ? True : False, CurrentTime);
    settle (display);
}

std::string windowName (Display* display, Window window)
{
    std::string result;
    XTextProperty property;
    if (XGetWMName (display, window, &property) && property.value != nullptr)
    {
        result.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }
    return result;
}

// Depth first from window, so a window manager's frame does not hide the
// program's own window inside it.
bool findWindow (Display* display, Window window, const char* text, int area[4])
{
    const auto name = windowName (display, window);
    XWindowAttributes a;
    if (! name.empty() && name.find (text) != std::string::npos && XGetWindowAttributes (display, window, &a)
        && a.map_state == IsViewable)
    {
        Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &area[0], &area[1], &child);
        area[2] = a.width;
        area[3] = a.height;
        return true;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && ! found; ++i)
        found = findWindow (display, children[i], text, area);
    if (children != nullptr)
        XFree (children);
    return found;
}

struct Pixels
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool grab (Display* display, int x, int y, int w, int h, Pixels& out)
{
    if (w <= 0 || h <= 0)
        return false;
    XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) w, (unsigned int) h, AllPlanes,
                               ZPixmap);
    if (image == nullptr)
        return false;
    out.width = w;
    out.height = h;
    out.rgb.resize ((size_t) w * (size_t) h * 3);
    // The masks say where each colour sits in a pixel, whatever the visual.
    auto channel = [] (unsigned long pixel, unsigned long mask) {
        if (mask == 0)
            return (unsigned char) 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long top = mask >> shift;
        return (unsigned char) (((pixel & mask) >> shift) * 255 / top);
    };
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const unsigned long pixel = XGetPixel (image, col, row);
            auto* p = &out.rgb[((size_t) row * (size_t) w + (size_t) col) * 3];
            p[0] = channel (pixel, image->red_mask);
            p[1] = channel (pixel, image->green_mask);
            p[2] = channel (pixel, image->blue_mask);
        }
    XDestroyImage (image);
    return true;
}

bool writePng (const Pixels& pixels, const char* path)
{
    FILE* file = std::fopen (path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp (png_jmpbuf (png)) == 0)
    {
        png_init_io (png, file);
        png_set_IHDR (png, info, (png_uint_32) pixels.width, (png_uint_32) pixels.height, 8, PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        for (int row = 0; row < pixels.height; ++row)
            png_write_row (png, &pixels.rgb[(size_t) row * (size_t) pixels.width * 3]);
        png_write_end (png, nullptr);
    }
    else
        ok = false;
    png_destroy_write_struct (png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    return std::fclose (file) == 0 && ok;
}

int countGreen (const Pixels& pixels)
{
    int count = 0;
    for (size_t i = 0; i + 2 < pixels.rgb.size(); i += 3)
    {
        const int r = pixels.rgb[i], g = pixels.rgb[i + 1], b = pixels.rgb[i + 2];
        if (g - r > 38 && g - b > 38)
            ++count;
    }
    return count;
}

int countInk (const Pixels& pixels)
{
    int count = 0;
    for (size_t i = 0; i + 2 < pixels.rgb.size(); i += 3)
        if (pixels.rgb[i] != 0 || pixels.rgb[i + 1] != 0 || pixels.rgb[i + 2] != 0)
            ++count;
    return count;
}

// A window can go between the listing and the look at it (a menu closing):
// it is left out, instead of Xlib's default handler ending the program.
int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0;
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
    XSetErrorHandler (ignoreXErrors);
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
            int at[2] = {};
            if (! numbers (argc, argv, i, at, 2))
                return usage();
            moveTo (display, at[0], at[1]);
            if (step == "click")
            {
                const auto b = button (i);
                // Apart in time, as a hand would be, so the program sees a press and then a release.
                pause (60);
                press (display, b, true);
                pause (60);
                press (display, b, false);
            }
        }
        else if (step == "drag")
        {
            int at[4] = {};
            if (! numbers (argc, argv, i, at, 4))
                return usage();
            const auto b = button (i);
            const int x1 = at[0], y1 = at[1], x2 = at[2], y2 = at[3];
            moveTo (display, x1, y1);
            pause (50);
            press (display, b, true);
            // Every pixel on the way, paced like a hand, so the program follows the drag as a user's.
            const int steps = std::max (std::abs (x2 - x1), std::abs (y2 - y1));
            for (int s = 1; s <= steps; ++s)
            {
                moveTo (display, x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps);
                pause (10);
            }
            pause (50);
            press (display, b, false);
        }
        else if (step == "down" || step == "up")
        {
            press (display, button (i), step == "down");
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
        else if (step == "find")
        {
            if (i + 1 >= argc)
                return usage();
            const char* text = argv[++i];
            int area[4] = {};
            if (! findWindow (display, DefaultRootWindow (display), text, area))
            {
                std::fprintf (stderr, "rkw_xdrive: no window named %s\n", text);
                return 1;
            }
            std::printf ("%d %d %d %d\n", area[0], area[1], area[2], area[3]);
            std::fflush (stdout);
        }
        else if (step == "shot" || step == "green" || step == "pixel" || step == "ink")
        {
            const char* file = nullptr;
            if (step == "shot")
            {
                if (i + 1 >= argc)
                    return usage();
                file = argv[++i];
            }
            // shot and green read an area, pixel a point and ink a row.
            int area[4] = { 0, 0, 1, 1 };
            const int given = step == "pixel" ? 2 : step == "ink" ? 3 : 4;
            if (! numbers (argc, argv, i, area, given))
                return usage();
            if (step == "ink")
                area[2] = std::max (1, area[2]);
            Pixels pixels;
            if (! grab (display, area[0], area[1], area[2], area[3], pixels))
            {
                std::fprintf (stderr, "rkw_xdrive: cannot read %dx%d+%d+%d of the screen\n", area[2], area[3], area[0],
                              area[1]);
                return 1;
            }
            if (file != nullptr)
            {
                if (! writePng (pixels, file))
                {
                    std::fprintf (stderr, "rkw_xdrive: cannot write %s\n", file);
                    return 1;
                }
                continue;
            }
            if (step == "pixel")
                std::printf ("%02x%02x%02x\n", pixels.rgb[0], pixels.rgb[1], pixels.rgb[2]);
            else
                std::printf ("%d\n", step == "green" ? countGreen (pixels) : countInk (pixels));
            std::fflush (stdout);
        }
        else
            return usage();
    }
    XCloseDisplay (display);
    return 0;
}
