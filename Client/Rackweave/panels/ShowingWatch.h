#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Runs one timer of its owner only while a component shows. The component
// stops showing when it or one of its parents is hidden, a tab is switched
// away, or its window closes; timers that only keep its drawing up to date
// then cost nothing. As the component comes into view, the timer's callback
// runs at once, so that it shows how things stand now and not how they stood
// when it was hidden. Message thread only.
class ShowingWatch : private juce::ComponentMovementWatcher
{
public:
    // Starts the timer at once when the component already shows.
    ShowingWatch (juce::Component& component, juce::MultiTimer& timer, int timerId, int intervalMs);

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    juce::Component& watched;
    juce::MultiTimer& timer;
    const int timerId;
    const int intervalMs;
    bool showing;
};
