/*
 * Moves a termination request out of signal context, where hardly anything may be called, and onto
 * the message thread. The pipe's write end is published before the handlers are installed, and the
 * default handling returns before that end is closed. Closing it gives the waiting thread an end
 * of file, which ends its loop.
 */
#include "TerminationSignal.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// Global because a signal handler receives no object; -1 means there is no pipe to write to.
std::atomic<int> signalPipe { -1 };
}

TerminationSignal::TerminationSignal() : juce::Thread ("Termination")
{
    if (::pipe (pipeEnds) != 0)
        return;
    ::fcntl (pipeEnds[1], F_SETFL, O_NONBLOCK);
    signalPipe.store (pipeEnds[1]);

    struct sigaction action {};
    action.sa_handler = &TerminationSignal::handle;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGHUP, &action, nullptr);
    startThread();
}

TerminationSignal::~TerminationSignal()
{
    ::signal (SIGTERM, SIG_DFL);
    ::signal (SIGHUP, SIG_DFL);
    signalPipe.store (-1);
    signalThreadShouldExit();
    if (pipeEnds[1] >= 0)
        ::close (pipeEnds[1]);   // wakes the thread's poll
    stopThread (2000);
    if (pipeEnds[0] >= 0)
        ::close (pipeEnds[0]);
}

void TerminationSignal::handle (int)
{
    const int fd = signalPipe.load();
    if (fd >= 0)
    {
        const char byte = 1;
        // The write end is non-blocking, so a full pipe drops the byte instead of stalling the
        // handler.
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}

void TerminationSignal::run()
{
    while (! threadShouldExit())
    {
        pollfd p { pipeEnds[0], POLLIN, 0 };
        if (::poll (&p, 1, -1) <= 0)
            continue;
        char byte = 0;
        if (::read (pipeEnds[0], &byte, 1) != 1)
            return;   // the write end is gone: shutting down
        juce::MessageManager::callAsync ([] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
}
