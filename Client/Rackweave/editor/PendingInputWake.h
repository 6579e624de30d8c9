#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Input that sits unread on the message thread is handed on. The windowing
// system's events are taken from its connection only when the connection
// has data to read; a round trip made elsewhere on the message thread (the
// pointer's position asked for by an open menu, a repaint's sync) reads the
// events that arrived meanwhile into the client's queue, and they then wait
// there, a click or a key press unhandled, until some later input arrives.
// A short timer looks for such waiting events and, when it finds any, sends
// the program an empty message of its own, whose arrival makes the
// connection readable and the waiting events handled in order.
class PendingInputWake : private juce::Timer
{
public:
    // The window the empty message is addressed to (its native window).
    explicit PendingInputWake (juce::Component& window);
    ~PendingInputWake() override;

    // Sends the empty message now when events wait in the queue; true when
    // one was sent.
    bool wakeIfWaiting();

    static constexpr int intervalMs = 20;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> window;
    unsigned long messageType = 0;
};
