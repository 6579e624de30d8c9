// Input that an Xlib round trip on the message thread has read into the
// client's queue, with nothing more arriving afterwards: a real window on the
// display, a press and release injected from a second connection, and the
// round trip made before the message loop runs again.
#include "MessagePump.h"
#include "XErrors.h"

#include <gtest/gtest.h>

// After the test framework: the X headers' macros would break its names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PendingInputWake.h"

#include <X11/extensions/XTest.h>

namespace rkw::test
{
namespace
{
struct ClickTarget : juce::Component
{
    int downs = 0, ups = 0;
    bool escaped = false;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    bool keyPressed (const juce::KeyPress& key) override
    {
        escaped = escaped || key == juce::KeyPress::escapeKey;
        return true;
    }
};

// The window on the display, mapped and with the keyboard focus, as a user
// who has clicked into it once has left it.
struct WindowOnDisplay
{
    ClickTarget target;
    Display* injector = XOpenDisplay (nullptr);

    WindowOnDisplay()
    {
        handleXErrorsAsTheProgramDoes();
        target.setWantsKeyboardFocus (true);
        target.setBounds (120, 140, 240, 160);
        target.addToDesktop (0);
        target.setVisible (true);
    }
    ~WindowOnDisplay()
    {
        if (injector != nullptr)
            XCloseDisplay (injector);
    }

    ::Window window() const { return (::Window) target.getPeer()->getNativeHandle(); }

    bool viewable() const
    {
        XWindowAttributes a;
        return XGetWindowAttributes (injector, window(), &a) && a.map_state == IsViewable;
    }

    // Sent and handled by the server before this returns, so the events are
    // on their way to the program's connection.
    void click (juce::Point<int> at)
    {
        XTestFakeMotionEvent (injector, -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent (injector, 1, True, CurrentTime);
        XTestFakeButtonEvent (injector, 1, False, CurrentTime);
        XSync (injector, False);
    }

    void key (KeySym sym)
    {
        const auto code = XKeysymToKeycode (injector, sym);
        XTestFakeKeyEvent (injector, code, True, CurrentTime);
        XTestFakeKeyEvent (injector, code, False, CurrentTime);
        XSync (injector, False);
    }

    // A round trip on the program's own connection, as the framework makes
    // when an open menu asks where the pointer is: it reads everything the
    // server has sent so far into the queue, and the connection has nothing
    // left to read.
    static void roundTrip()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    }

    // Until nothing the program caused is still on its way back (a paint's
    // completion, a focus change): every event the server sent is handled,
    // so that only a case's own input can be waiting afterwards. Woken from
    // the second connection, not by the code under test.
    bool settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) failAfterMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            roundTrip();
            if (queued() == 0)
                return true;
            XEvent poke {};
            poke.xclient.type = ClientMessage;
            poke.xclient.window = window();
            poke.xclient.message_type = XInternAtom (injector, "RKW_TEST_POKE", False);
            poke.xclient.format = 32;
            XSendEvent (injector, window(), False, NoEventMask, &poke);
            XSync (injector, False);
            pumpUntil ([] { return queued() == 0; }, failAfterMs);
        }
        return false;
    }

    // ctest gives this program a screen of its own; run by hand, it may
    // share a display with other programs: true while the keyboard focus
    // and the window under the pointer are still this window's.
    bool ownsInput() const
    {
        ::Window focus = 0, root = 0, child = 0;
        int revert = 0, rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XGetInputFocus (injector, &focus, &revert);
        XQueryPointer (injector, DefaultRootWindow (injector), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return focus == window() && child == window();
    }

    static int queued()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return XEventsQueued (display, QueuedAlready);
    }
};
}

TEST (PendingInput, AClickAndAKeyReadIntoTheQueueByARoundTripAreHandledWithoutFurtherInput)
{
    WindowOnDisplay w;
    ASSERT_NE (w.injector, nullptr) << "no display";
    ASSERT_TRUE (pumpUntil ([&] { return w.viewable(); }, failAfterMs)) << "the window was not mapped";
    const auto centre = w.target.getScreenBounds().getCentre();
    // A first click brings the window the focus and settles its arrival.
    w.click (centre);
    ASSERT_TRUE (pumpUntil ([&] { return w.target.ups == 1; }, failAfterMs)) << "an ordinary click was not handled";
    w.target.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return w.target.hasKeyboardFocus (false) && w.target.getPeer()->isFocused(); }, failAfterMs));
    ASSERT_TRUE (w.settle());

    PendingInputWake wake (w.target);
    // Nothing waits: no message is sent, so an idle program stays idle.
    EXPECT_FALSE (wake.wakeIfWaiting());

    const struct
    {
        const char* what;
        std::function<void()> send;
        std::function<bool()> handled;
    } cases[] = {
        { "the Escape key", [&] { w.key (XK_Escape); }, [&] { return w.target.escaped; } },
        { "a press and release", [&] { w.click (centre); }, [&] { return w.target.downs == 2 && w.target.ups == 2; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (w.settle());
        c.send();
        if (! w.ownsInput())
            GTEST_SKIP() << "another program on the display took the focus or covers the window";
        WindowOnDisplay::roundTrip();
        ASSERT_GT (WindowOnDisplay::queued(), 0) << "the round trip left nothing in the queue: nothing here was measured";
        // No input follows: only the wake makes the program take what waits.
        EXPECT_TRUE (pumpUntil (c.handled, failAfterMs)) << "the input waited in the queue unhandled";
    }
    EXPECT_EQ (w.target.downs, 2);
    EXPECT_EQ (w.target.ups, 2);
}
}
