// The windowing system's own connection and queue, as the framework keeps
// them, are reached through its X headers (left out of the precompiled ones).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PendingInputWake.h"

PendingInputWake::PendingInputWake (juce::Component& w) : window (&w)
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
   #endif
}

PendingInputWake::~PendingInputWake()
{
    stopTimer();
}

void PendingInputWake::timerCallback()
{
    wakeIfWaiting();
}

bool PendingInputWake::wakeIfWaiting()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return false;
    auto* display = system->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what is already in the queue: this asks nothing of the server.
    if (x->xEventsQueued (display, QueuedAlready) <= 0)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) peer->getNativeHandle();
    if (messageType == 0)
        messageType = x->xInternAtom (display, "RACKWEAVE_PENDING_INPUT", False);
    event.xclient.message_type = messageType;
    event.xclient.format = 32;
    // No event mask: the server gives it back to this program, the window's owner.
    x->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x->xFlush (display);
    return true;
   #else
    return false;
   #endif
}
