#pragma once

namespace rkw::test
{
// A listening socket on 127.0.0.1 at a port of the system's choosing, and
// the one connection it accepted last. Throws when the socket cannot be set up.
class LoopbackListener
{
public:
    LoopbackListener();
    ~LoopbackListener();

    LoopbackListener (const LoopbackListener&) = delete;
    LoopbackListener& operator= (const LoopbackListener&) = delete;

    int getPort() const { return port; }

    // Waits up to timeoutMs for a client; false when none came. A connection
    // accepted before is closed first.
    bool accept (int timeoutMs = 5000);

    // The accepted socket, or -1.
    int peer() const { return peerFd; }
    void closePeer();
    // Hands the accepted socket over to the caller, who closes it.
    int releasePeer();

private:
    int listenFd = -1;
    int peerFd = -1;
    int port = 0;
};
}
