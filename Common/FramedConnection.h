#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rkw
{
// A TCP connection that carries the rack-server frames (see FrameParser).
// One reader thread per connection delivers the callbacks, in order:
// connectionMade once, messageReceived per frame, connectionLost once.
// Writes are serialised: each frame leaves in one send() with MSG_NOSIGNAL.
class FramedConnection
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void connectionMade() = 0;
        virtual void connectionLost() = 0;
        virtual void messageReceived (std::vector<std::uint8_t>&& payload) = 0;
    };

    explicit FramedConnection (Listener& listener);
    ~FramedConnection();   // disconnects and joins the reader thread

    FramedConnection (const FramedConnection&) = delete;
    FramedConnection& operator= (const FramedConnection&) = delete;

    // Client side: connects to host:port within timeoutMs, then starts the
    // reader. Returns false (with lastError()) when the connect fails; no
    // callback is made then.
    bool connectToSocket (const std::string& host, int port, int timeoutMs);

    // Server side: takes ownership of an accepted socket and starts the reader.
    bool adoptSocket (int socketFd);

    // Closes the connection and waits for the reader thread to end. When the
    // connection was open, connectionLost is delivered (on the reader thread)
    // before this returns. Must not be called from the reader thread itself.
    void disconnect();

    bool isConnected() const { return connected.load(); }

    // Counts the connections opened on this object: 1 for the first. Read on
    // the reader thread (in a callback) it is that reader's own connection's.
    std::uint64_t getConnectionNumber() const { return connectionNumber.load(); }

    // Writes one frame (header + payload) in a single write. Returns true only
    // when all 8 + size bytes were written. With a connection number, only
    // that connection's socket is written: a writer that outlived its
    // connection fails instead of speaking on the next one.
    bool sendFrame (const void* payload, std::size_t size, std::uint64_t onlyConnection = anyConnection);

    // Unblocks a hung reader or writer from any thread without releasing the
    // descriptor (the owner closes it): shutdown(SHUT_RDWR). With a connection
    // number, a later connection is left alone.
    void shutdownSocket (std::uint64_t onlyConnection = anyConnection);

    static constexpr std::uint64_t anyConnection = 0;

    std::string lastError() const;

private:
    void startReader (int socketFd);
    // Whether the connection now open is not the one given (anyConnection
    // matches every one).
    bool isLaterThan (std::uint64_t onlyConnection) const;
    void readerLoop();
    void setError (const std::string& text);

    Listener& listener;
    std::atomic<int> fd { -1 };
    // Advanced with a new socket's publication in fd (both under
    // descriptorLock): a shutdown that checks the number shuts down the
    // descriptor of that connection only.
    std::atomic<std::uint64_t> connectionNumber { 0 };
    std::atomic<bool> connected { false };
    std::atomic<bool> stopping { false };
    std::thread reader;
    std::mutex writeLock;
    // Held while a descriptor is published or closed, and by a shutdown from
    // its check to its call; never while a call can block, so that a shutdown
    // can always reach a writer blocked under writeLock. Taken after writeLock.
    std::mutex descriptorLock;
    std::mutex lifecycleLock;
    mutable std::mutex errorLock;
    std::string errorText;
};
}
