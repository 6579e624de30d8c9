#include "ShowingWatch.h"

ShowingWatch::ShowingWatch (juce::Component& component, std::function<void (bool)> callback)
    : juce::ComponentMovementWatcher (&component), watched (component), changed (std::move (callback)),
      showing (component.isShowing())
{
}

void ShowingWatch::componentVisibilityChanged()
{
    // The base calls this when its own record of the showing state flips;
    // this one is kept apart so that the owner hears each change once.
    const bool now = watched.isShowing();
    if (now == showing)
        return;
    showing = now;
    if (changed)
        changed (now);
}
