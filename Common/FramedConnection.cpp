/*
 * Runs one framed TCP connection at a time, with a reader thread that turns received bytes into
 * listener calls while other threads send. Opening a connection first ends the previous one, then
 * stores the descriptor under a new connection number and starts the reader. Locks are taken in
 * the order lifecycle, write, descriptor. Shutting a socket down only wakes whoever is blocked on
 * it; closing waits until the reader has been joined, so a descriptor number is not reused under a
 * running call.
 */
#include "FramedConnection.h"
#include "FrameParser.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rkw
{
namespace
{
// The connection whose reader runs on this thread. Asked instead of the
// reader's std::thread, which the opening thread may still be assigning.
thread_local const FramedConnection* readingFor = nullptr;

constexpr std::size_t readPieceBytes = 65536;

void configureSocket (int s)
{
    int one = 1;
    // Audio frames are small and latency-bound: never let Nagle hold them back.
    ::setsockopt (s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
}

// Tries the resolved addresses in turn and returns the first socket that connects, or -1 with the
// last failure in error. The timeout applies to each address: with 3000 ms and two silent
// addresses the call can take 6 seconds, plus the name lookup.
int connectWithTimeout (const std::string& host, int port, int timeoutMs, std::string& error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const auto portText = std::to_string (port);
    if (const int rc = ::getaddrinfo (host.c_str(), portText.c_str(), &hints, &found); rc != 0 || found == nullptr)
    {
        error = "cannot resolve " + host + ": " + ::gai_strerror (rc);
        return -1;
    }

    int result = -1;
    for (auto* a = found; a != nullptr && result < 0; a = a->ai_next)
    {
        const int s = ::socket (a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;

        const int flags = ::fcntl (s, F_GETFL, 0);
        ::fcntl (s, F_SETFL, flags | O_NONBLOCK);

        int rc = ::connect (s, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS)
        {
            pollfd p { s, POLLOUT, 0 };
            rc = ::poll (&p, 1, timeoutMs);
            if (rc == 0)
            {
                error = "connect timed out";
                rc = -1;
            }
            else if (rc > 0)
            {
                // poll() also reports a failed attempt as ready, so the real outcome has to be
                // read from the socket.
                int soError = 0;
                socklen_t len = sizeof (soError);
                ::getsockopt (s, SOL_SOCKET, SO_ERROR, &soError, &len);
                if (soError != 0)
                {
                    error = std::strerror (soError);
                    rc = -1;
                }
                else
                    rc = 0;
            }
            else
                error = std::strerror (errno);
        }
        else if (rc < 0)
            error = std::strerror (errno);

        // The original flags come back on success, because the reader and sendFrame() rely on
        // calls that wait.
        if (rc == 0)
        {
            ::fcntl (s, F_SETFL, flags);
            configureSocket (s);
            result = s;
        }
        else
            ::close (s);
    }
    ::freeaddrinfo (found);
    return result;
}
}

FramedConnection::FramedConnection (Listener& l) : listener (l) {}

FramedConnection::~FramedConnection()
{
    disconnect();
}

void FramedConnection::setError (const std::string& text)
{
    std::lock_guard<std::mutex> g (errorLock);
    errorText = text;
}

std::string FramedConnection::lastError() const
{
    std::lock_guard<std::mutex> g (errorLock);
    return errorText;
}

bool FramedConnection::connectToSocket (const std::string& host, int port, int timeoutMs)
{
    disconnect();
    std::string error;
    const int s = connectWithTimeout (host, port, timeoutMs, error);
    if (s < 0)
    {
        setError (error);
        return false;
    }
    // Taken only now, so the lock is not held during a slow lookup or connect.
    std::lock_guard<std::mutex> g (lifecycleLock);
    startReader (s);
    return true;
}

// Takes over the descriptor, which disconnect() later closes. A negative one still ends the
// current connection.
bool FramedConnection::adoptSocket (int socketFd)
{
    disconnect();
    if (socketFd < 0)
        return false;
    configureSocket (socketFd);
    std::lock_guard<std::mutex> g (lifecycleLock);
    startReader (socketFd);
    return true;
}

// The caller holds lifecycleLock. The previous reader must have been joined, since assigning to a
// std::thread that is still joinable ends the program.
void FramedConnection::startReader (int socketFd)
{
    setError ({});
    stopping = false;
    {
        std::lock_guard<std::mutex> w (writeLock);
        std::lock_guard<std::mutex> d (descriptorLock);
        // Number and descriptor change together under both locks, so a sender or a shutdown cannot
        // pair the old number with the new socket. connected is set before the thread starts, so
        // connectionMade() can already send.
        connectionNumber.fetch_add (1);
        fd = socketFd;
        connected = true;
    }
    reader = std::thread ([this] { readerLoop(); });
}

bool FramedConnection::isLaterThan (std::uint64_t onlyConnection) const
{
    // A caller that remembers connection 3 while 4 is open gets true, and its request is dropped.
    // anyConnection matches whichever one is open.
    return onlyConnection != anyConnection && connectionNumber.load() != onlyConnection;
}

void FramedConnection::shutdownSocket (std::uint64_t onlyConnection)
{
    // The check and the shutdown are one step against a close and the next
    // connection, which may be given the same descriptor number.
    std::lock_guard<std::mutex> d (descriptorLock);
    if (isLaterThan (onlyConnection))
        return;
    if (const int s = fd.load(); s >= 0)
        ::shutdown (s, SHUT_RDWR);
}

void FramedConnection::disconnect()
{
    // The reader cannot join itself. It must not wait for lifecycleLock either, as another thread
    // may hold that lock while joining it.
    if (readingFor == this)
    {
        // Called from a callback: the loop ends once the callback returns.
        stopping = true;
        shutdownSocket();
        return;
    }

    std::lock_guard<std::mutex> g (lifecycleLock);
    stopping = true;
    // Comes before the join and before writeLock: the reader may be blocked in recv(), and a
    // sender may be blocked in send() while holding that lock.
    shutdownSocket();
    if (reader.joinable())
        reader.join();

    std::lock_guard<std::mutex> w (writeLock);
    std::lock_guard<std::mutex> d (descriptorLock);
    if (const int s = fd.exchange (-1); s >= 0)
        ::close (s);
    connected = false;
}

bool FramedConnection::sendFrame (const void* payload, std::size_t size, std::uint64_t onlyConnection)
{
    if (size > std::size_t (FrameParser::maxPayloadBytes))
    {
        setError ("frame of " + std::to_string (size) + " bytes exceeds the limit");
        return false;
    }

    std::lock_guard<std::mutex> g (writeLock);
    const int s = fd.load();
    if (s < 0 || ! connected)
        return false;
    // Left out of lastError(), which speaks of the connection now open.
    if (isLaterThan (onlyConnection))
        return false;

    // Header and payload leave in one block so frames never interleave.
    thread_local std::vector<std::uint8_t> block;
    // Each sending thread keeps its own block, so its capacity is reused from one frame to the
    // next.
    block.resize (FrameParser::headerSize + size);
    FrameParser::writeHeader (block.data(), std::uint32_t (size));
    if (size > 0)
        std::memcpy (block.data() + FrameParser::headerSize, payload, size);

    std::size_t written = 0;
    while (written < block.size())
    {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by
        // default ends the process. send() may take only part of the block: if 600 of 1008 bytes
        // go out, the next pass sends the other 408.
        const auto n = ::send (s, block.data() + written, block.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            setError (std::string ("send failed: ") + (n < 0 ? std::strerror (errno) : "closed"));
            return false;
        }
        written += std::size_t (n);
    }
    return true;
}

// Calls connectionMade() first and connectionLost() last, once each per connection, with the
// messages in between, all on this thread.
void FramedConnection::readerLoop()
{
    readingFor = this;
    listener.connectionMade();

    // Local to the loop, so half a frame from one connection cannot run into the next.
    FrameParser parser;
    std::vector<std::uint8_t> piece (readPieceBytes);
    // stopping is checked between receives, so frames already in the current piece are still
    // delivered after a callback calls disconnect().
    const auto deliver = [this] (std::vector<std::uint8_t>&& payload) { listener.messageReceived (std::move (payload)); };

    while (! stopping)
    {
        const auto n = ::recv (fd.load(), piece.data(), piece.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // After a requested stop the failed receive is expected, and lastError() is left as it
            // was.
            if (! stopping)
            {
                if (n < 0)
                    setError (std::string ("receive failed: ") + std::strerror (errno));
                else if (parser.isMidFrame())
                    setError ("connection closed in the middle of a frame");
                else
                    setError ("connection closed by peer");
            }
            break;
        }
        if (! parser.feed (piece.data(), std::size_t (n), deliver))
        {
            setError (parser.error());
            break;
        }
    }

    // Cleared before the callback, so a send from connectionLost() is refused. The descriptor
    // stays open until disconnect() closes it.
    connected = false;
    shutdownSocket();
    listener.connectionLost();
}
}
