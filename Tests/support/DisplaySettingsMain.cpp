// rkw_display_settings: the settings a desktop session publishes on its X
// display (the XSETTINGS selection), for a display the tests run on: a light
// theme and a scale of 1. Without them the framework asks gsettings for the
// theme and the scale, starting a child process from a program whose other
// threads may hold the sanitizers' allocator lock at the fork; such a child
// waits on that lock for ever, at full speed, long after its parent is gone.
//
// One runs for each display, started by whatever starts the display (the
// test command, Tests/support/own-screen.sh): a selection goes with the
// program that owns it, so a test program owning it would take it away from
// the others on its display when it ends, maybe while one of them reads it.
// Runs until it is ended, its display goes, or another manager takes over.
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The XSETTINGS property, least significant byte first: a header, then each
// setting as its type, name, serial and value, every field padded to four
// bytes.
class SettingsProperty
{
public:
    explicit SettingsProperty (std::uint32_t settings)
    {
        bytes = { 0 /* LSBFirst */, 0, 0, 0 };
        card32 (0);   // the serial
        card32 (settings);
    }

    void integer (const std::string& name, std::int32_t value)
    {
        head (0, name);
        card32 (std::uint32_t (value));
    }

    void string (const std::string& name, const std::string& value)
    {
        head (1, name);
        card32 (std::uint32_t (value.size()));
        padded (value);
    }

    const std::vector<unsigned char>& data() const { return bytes; }

private:
    void head (unsigned char type, const std::string& name)
    {
        bytes.push_back (type);
        bytes.push_back (0);
        bytes.push_back (static_cast<unsigned char> (name.size() & 0xff));
        bytes.push_back (static_cast<unsigned char> (name.size() >> 8));
        padded (name);
        card32 (0);   // the serial of its last change
    }

    void card32 (std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<unsigned char> ((v >> shift) & 0xff));
    }

    void padded (const std::string& s)
    {
        bytes.insert (bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
    }

    std::vector<unsigned char> bytes;
};
}

int main()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "rkw_display_settings: cannot open the display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);

    SettingsProperty settings (2);
    settings.string ("Net/ThemeName", "Light");
    settings.integer ("Gdk/WindowScalingFactor", 1);
    const Atom settingsAtom = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (display, window, settingsAtom, settingsAtom, 8, PropModeReplace, settings.data().data(),
                     int (settings.data().size()));

    // The framework reads the first screen's selection, whatever its screen.
    const Atom selection = XInternAtom (display, "_XSETTINGS_S0", False);
    XSetSelectionOwner (display, selection, window, CurrentTime);
    if (XGetSelectionOwner (display, selection) != window)
    {
        std::fprintf (stderr, "rkw_display_settings: another program holds the display's settings\n");
        return 1;
    }
    // As a settings manager announces itself.
    XEvent announce {};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = DefaultRootWindow (display);
    announce.xclient.message_type = XInternAtom (display, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = long (selection);
    announce.xclient.data.l[2] = long (window);
    XSendEvent (display, DefaultRootWindow (display), False, StructureNotifyMask, &announce);
    XSync (display, False);
    // For whoever started it: the tests may start now.
    std::printf ("ready\n");
    std::fflush (stdout);

    // Xlib ends the program when the display's connection goes.
    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == SelectionClear)
            return 0;
    }
}
