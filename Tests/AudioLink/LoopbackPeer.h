#pragma once

#include "Envelope.h"
#include "FrameParser.h"
#include "FramedConnection.h"
#include "LoopbackListener.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace rkw::test
{
// The server end of a real loopback TCP connection. It accepts one client
// and then either reads frames back (readEnvelopes) or never reads at all, so
// that the client's writes eventually block.
class LoopbackPeer : public LoopbackListener
{
public:
    // Reads whatever arrives within timeoutMs into the frame parser and
    // returns the envelopes completed so far (each only once).
    std::vector<EnvelopePtr> readEnvelopes (int timeoutMs)
    {
        std::vector<EnvelopePtr> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        std::vector<std::uint8_t> piece (65536);
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            pollfd p { peer(), POLLIN, 0 };
            if (left <= 0 || ::poll (&p, 1, int (left)) <= 0)
                break;
            const auto n = ::recv (peer(), piece.data(), piece.size(), 0);
            if (n <= 0)
            {
                closedByClient = true;
                break;
            }
            bytesRead += std::size_t (n);
            parserOk = parser.feed (piece.data(), std::size_t (n), [&] (std::vector<std::uint8_t>&& payload)
            {
                std::string error;
                auto e = decodeEnvelope (payload.data(), payload.size(), &error);
                if (e == nullptr)
                    parserOk = false;
                else
                    out.push_back (std::move (e));
            }) && parserOk;
            if (! out.empty())
            {
                // Keep going only while more is immediately available.
                pollfd q { peer(), POLLIN, 0 };
                if (::poll (&q, 1, 0) <= 0)
                    break;
            }
        }
        return out;
    }

    // Reads until at least count envelopes arrived in total or timeoutMs passed.
    std::vector<EnvelopePtr> readAtLeast (std::size_t count, int timeoutMs)
    {
        std::vector<EnvelopePtr> all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (all.size() < count && std::chrono::steady_clock::now() < deadline && ! closedByClient)
            for (auto& e : readEnvelopes (50))
                all.push_back (std::move (e));
        return all;
    }

    // Bytes the kernel holds for the peer that it has not read yet.
    std::size_t unreadBytes() const
    {
        int n = 0;
        return ::ioctl (peer(), FIONREAD, &n) == 0 && n > 0 ? std::size_t (n) : 0;
    }

    bool streamIntact() const { return parserOk && ! parser.isMidFrame(); }
    bool wasClosedByClient() const { return closedByClient; }
    std::size_t totalBytes() const { return bytesRead; }

private:
    FrameParser parser;
    bool parserOk = true;
    bool closedByClient = false;
    std::size_t bytesRead = 0;
};

// Records a FramedConnection's callbacks.
class ConnectionEvents : public FramedConnection::Listener
{
public:
    void connectionMade() override { made = true; }
    void connectionLost() override { lost = true; }
    void messageReceived (std::vector<std::uint8_t>&&) override {}

    std::atomic<bool> made { false };
    std::atomic<bool> lost { false };
};

// A client connection joined to a peer that has accepted it.
struct ConnectedPair
{
    ConnectionEvents events;
    FramedConnection connection { events };
    LoopbackPeer peer;

    bool open()
    {
        return connection.connectToSocket ("127.0.0.1", peer.getPort(), 2000) && peer.accept();
    }
};

inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
}
