#pragma once

#include <juce_events/juce_events.h>

// Turns SIGTERM and SIGHUP (a desktop session ending, a service manager
// stopping the program) into the application's quit request on the message
// thread, so that the processor state is stored as for any other quit. The
// handler only writes one byte to a pipe; a thread of its own waits on it.
class TerminationSignal : private juce::Thread
{
public:
    TerminationSignal();
    ~TerminationSignal() override;

private:
    void run() override;
    static void handle (int signal);

    int pipeEnds[2] { -1, -1 };
};
