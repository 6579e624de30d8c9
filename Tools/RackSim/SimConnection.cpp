/*
 * Runs one client socket with two threads: the reader hands frames to the callbacks, and the
 * writer sends queued items when they fall due. The queue calls put items into a lane under
 * laneLock, and writerLoop takes the earliest head of the two lanes. Reading is held back by
 * keeping the reader inside messageReceived, under readLock and its own condition variable. When
 * the connection ends, the writer is stopped and items still queued are dropped.
 */
#include "SimConnection.h"

#include "Envelope.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace rkw::sim
{
SimConnection::SimConnection (int socketFd, int index, Callbacks cb)
    : fd (socketFd), connectionIndex (index), callbacks (std::move (cb)), connection (*this)
{
}

// The order matters: both flags are set and signalled first so that neither thread stays in a
// wait, then the socket is shut down to end a blocked write. The writer is joined before
// disconnect because it still uses the connection.
SimConnection::~SimConnection()
{
    {
        std::lock_guard<std::mutex> g (laneLock);
        writerStop = true;
    }
    laneWake.notify_all();
    {
        std::lock_guard<std::mutex> g (readLock);
        closing = true;
    }
    readWake.notify_all();
    connection.shutdownSocket();
    if (writer.joinable())
        writer.join();
    connection.disconnect();
}

void SimConnection::start()
{
    // Items queued before this point stay in their lanes, since only the writer takes them out.
    writer = std::thread ([this] { writerLoop(); });
    connection.adoptSocket (fd);
}

void SimConnection::shutdown()
{
    connection.shutdownSocket();
}

void SimConnection::connectionMade() {}

void SimConnection::connectionLost()
{
    const auto why = connection.lastError();
    // Set before the callbacks run, so hasEnded is already true inside lost.
    ended = true;
    if (callbacks.log)
        callbacks.log ("connection " + std::to_string (connectionIndex) + " ended" + (why.empty() ? "" : ": " + why));
    {
        std::lock_guard<std::mutex> g (laneLock);
        writerStop = true;
    }
    laneWake.notify_all();
    if (callbacks.lost)
        callbacks.lost();
}

void SimConnection::messageReceived (std::vector<std::uint8_t>&& payload)
{
    // The frame callback must be set; the other three are tested before use. It runs before
    // readLock is taken, so it may call stopReading itself, and the hold then starts right after
    // this frame.
    callbacks.frame (std::move (payload), Clock::now());

    // Holding the reader here keeps the socket unread.
    std::unique_lock<std::mutex> g (readLock);
    while (readingStopped && ! closing)
    {
        if (silent)
        {
            // What the client sent meanwhile stays unread; its close ends the wait.
            if (peerHasClosed())
                break;
            // A silent connection polls every 20 ms because the reader, held here, would not learn
            // of the client's close from the socket.
            readWake.wait_for (g, std::chrono::milliseconds (20));
        }
        else if (readingResumesAt == TimePoint {})
            readWake.wait (g);
        else if (readWake.wait_until (g, readingResumesAt) == std::cv_status::timeout && Clock::now() >= readingResumesAt)
            readingStopped = false;
    }
}

void SimConnection::stopReading (double ms)
{
    {
        std::lock_guard<std::mutex> g (readLock);
        readingStopped = true;
        // Converted in microseconds to keep fractions: 0.5 ms becomes 500. The notification below
        // makes a reader that is already held take up the new time.
        readingResumesAt = ms > 0.0 ? Clock::now() + std::chrono::microseconds (std::int64_t (ms * 1000.0)) : TimePoint {};
    }
    readWake.notify_all();
}

void SimConnection::goSilent()
{
    {
        std::lock_guard<std::mutex> g (readLock);
        readingStopped = true;
        silent = true;
    }
    readWake.notify_all();
}

bool SimConnection::peerHasClosed() const
{
    // The zero timeout returns at once, as the caller holds readLock. POLLRDHUP reports the
    // client's close even while unread data is still in the socket.
    pollfd p { fd, POLLRDHUP, 0 };
    return ::poll (&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int SimConnection::receiveBufferBytes() const
{
    int size = 0;
    socklen_t length = sizeof (size);
    // Linux doubles a size set through SO_RCVBUF, so 4096 asked for reads back as 8192. A failed
    // query gives 0.
    return ::getsockopt (fd, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0 ? size : 0;
}

void SimConnection::resumeReading()
{
    {
        std::lock_guard<std::mutex> g (readLock);
        // Silence outlasts a resume: once goSilent was called, reading stays stopped.
        readingStopped = silent;
    }
    readWake.notify_all();
}

void SimConnection::push (Lane lane, Item item)
{
    {
        std::lock_guard<std::mutex> g (laneLock);
        if (writerStop)
            return;
        auto& last = lastDue[int (lane)];
        // An item due at 80 behind one due at 100 is moved to 100. Due times in a lane therefore
        // do not decrease, and writerLoop needs to compare only the two heads.
        if (item.due < last)
            item.due = last;
        last = item.due;
        item.sequence = nextSequence++;
        lanes[int (lane)].push_back (std::move (item));
    }
    laneWake.notify_all();
}

void SimConnection::queueEnvelope (Lane lane, EnvelopeRef envelope, TimePoint due)
{
    Item item;
    item.due = due;
    // Encoding happens on the caller's thread, before laneLock is taken. An envelope that fails is
    // logged and dropped, and the connection goes on.
    if (! encodeEnvelope (*envelope, item.bytes))
    {
        if (callbacks.log)
            callbacks.log ("cannot encode an envelope of id " + std::to_string (int (envelope->id())));
        return;
    }
    item.envelope = std::move (envelope);
    push (lane, std::move (item));
}

void SimConnection::queueRaw (Lane lane, std::vector<std::uint8_t> bytes, TimePoint due, bool closeAfter)
{
    Item item;
    item.due = due;
    item.bytes = std::move (bytes);
    item.raw = true;
    item.close = closeAfter;
    push (lane, std::move (item));
}

void SimConnection::queueClose (Lane lane, TimePoint due)
{
    // With neither raw bytes nor an envelope, the writer skips the write and goes straight to the
    // close.
    Item item;
    item.due = due;
    item.close = true;
    push (lane, std::move (item));
}

bool SimConnection::writeRaw (const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // A send may take only part: of 1000 bytes it may accept 600, and the next round sends the
        // other 400. MSG_NOSIGNAL turns a write to a closed socket into an error instead of a
        // SIGPIPE that could end the process.
        const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t (n);
    }
    return true;
}

void SimConnection::writerLoop()
{
    std::unique_lock<std::mutex> g (laneLock);
    while (! writerStop)
    {
        // The earliest head of the two lanes goes first; ties in queue order.
        std::deque<Item>* pick = nullptr;
        for (auto& lane : lanes)
            if (! lane.empty()
                && (pick == nullptr || lane.front().due < pick->front().due
                    || (lane.front().due == pick->front().due && lane.front().sequence < pick->front().sequence)))
                pick = &lane;
        if (pick == nullptr)
        {
            laneWake.wait (g);
            continue;
        }
        if (pick->front().due > Clock::now())
        {
            // A push wakes this wait early, and the loop then picks again, since the other lane
            // may now hold an item that is due sooner.
            laneWake.wait_until (g, pick->front().due);
            continue;
        }
        Item item = std::move (pick->front());
        pick->pop_front();
        // The write can block while the client is not reading, so it runs without laneLock and
        // other threads can keep queueing. The item was moved out first because the deque may
        // change meanwhile.
        g.unlock();

        bool ok = true;
        if (item.raw)
            ok = writeRaw (item.bytes);
        else if (item.envelope != nullptr)
        {
            ok = connection.sendFrame (item.bytes.data(), item.bytes.size());
            if (ok && callbacks.sent)
                callbacks.sent (item.envelope, item.bytes.size(), Clock::now());
        }
        if (! ok && callbacks.log)
            callbacks.log ("connection " + std::to_string (connectionIndex) + ": write failed: " + std::strerror (errno));
        if (item.close || ! ok)
        {
            if (item.close && callbacks.log)
                callbacks.log ("connection " + std::to_string (connectionIndex) + ": closing");
            // A failed write ends the connection just as a requested close does; whatever is left
            // in the lanes is not sent.
            connection.shutdownSocket();
            g.lock();
            break;
        }
        g.lock();
    }
}
}
