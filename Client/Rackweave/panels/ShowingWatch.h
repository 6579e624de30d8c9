#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Tells its owner when a component starts or stops being shown: the
// component or one of its parents made visible or hidden, a tab switched, the
// window opened or closed. Timers that only keep a component's drawing up to
// date run while it shows, so hidden tabs and strips cost nothing. Message
// thread only.
class ShowingWatch : private juce::ComponentMovementWatcher
{
public:
    // changed (showing) is called on every change, never from the constructor.
    ShowingWatch (juce::Component& component, std::function<void (bool showing)> changed);

    bool isShowing() const { return showing; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    juce::Component& watched;
    std::function<void (bool)> changed;
    bool showing;
};
