/*
 * Listens on a loopback TCP port picked by the system and holds at most one accepted connection at
 * a time.
 */
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace rkw::test
{
LoopbackListener::LoopbackListener()
{
    listenFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    // The port stays zero, which asks for a free one; getsockname then reads back which it was.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t len = sizeof (a);
    if (listenFd < 0 || ::bind (listenFd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) != 0
        || ::listen (listenFd, 4) != 0 || ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&a), &len) != 0)
    {
        // A throwing constructor runs no destructor, so the socket is closed here.
        if (listenFd >= 0)
            ::close (listenFd);
        throw std::runtime_error ("loopback listen failed");
    }
    port = ntohs (a.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    closePeer();
    ::close (listenFd);
}

bool LoopbackListener::accept (int timeoutMs)
{
    // The earlier peer is dropped even if no new one arrives in time.
    closePeer();
    pollfd p { listenFd, POLLIN, 0 };
    if (::poll (&p, 1, timeoutMs) <= 0)
        return false;
    peerFd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    return peerFd >= 0;
}

void LoopbackListener::closePeer()
{
    if (peerFd >= 0)
        ::close (peerFd);
    peerFd = -1;
}

int LoopbackListener::releasePeer()
{
    const int fd = peerFd;
    // The caller now owns the descriptor, and closePeer will leave it alone.
    peerFd = -1;
    return fd;
}
}
