#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw::test
{
// A component shown in a window of its own on the test's display, as the
// editor's window shows its parts: whatever runs only while a component
// shows (its timers among them) runs. The window goes with this object.
class OnScreen
{
public:
    explicit OnScreen (juce::Component& c, juce::Point<int> at = { 40, 40 }) : component (c)
    {
        component.setTopLeftPosition (at);
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~OnScreen() { component.removeFromDesktop(); }

    OnScreen (const OnScreen&) = delete;
    OnScreen& operator= (const OnScreen&) = delete;

private:
    juce::Component& component;
};
}
