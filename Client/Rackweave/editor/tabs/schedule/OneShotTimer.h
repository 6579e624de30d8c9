#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// A delayed call owned by its component: it fires once after the delay
// unless its owner has gone (or restarted it) before. Message thread only.
class OneShotTimer : private juce::Timer
{
public:
    explicit OneShotTimer (std::function<void()> callback) : call (std::move (callback)) {}
    ~OneShotTimer() override { stopTimer(); }

    void start (int delayMs) { startTimer (delayMs); }
    void stop() { stopTimer(); }
    bool isPending() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        if (call)
            call();
    }

    std::function<void()> call;
};
