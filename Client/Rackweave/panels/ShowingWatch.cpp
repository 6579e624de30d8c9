#include "ShowingWatch.h"

ShowingWatch::ShowingWatch (juce::Component& component, juce::MultiTimer& t, int id, int interval)
    : juce::ComponentMovementWatcher (&component), watched (component), timer (t), timerId (id), intervalMs (interval),
      showing (component.isShowing())
{
    if (showing)
        timer.startTimer (timerId, intervalMs);
}

void ShowingWatch::componentVisibilityChanged()
{
    // The base calls this when its own record of the showing state flips;
    // this one is kept apart so that each change is acted on once.
    const bool now = watched.isShowing();
    if (now == showing)
        return;
    showing = now;
    if (! showing)
    {
        timer.stopTimer (timerId);
        return;
    }
    timer.timerCallback (timerId);
    timer.startTimer (timerId, intervalMs);
}
