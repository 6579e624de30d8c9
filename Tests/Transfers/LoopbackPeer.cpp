/*
 * Joins a client and a server connection over loopback TCP, runs a Sender on the client side and
 * keeps each envelope that the server side decodes. Incoming messages, the pause flag and the
 * waiting tests share one mutex and one condition variable. flush relies on the Sender keeping its
 * queue in order.
 */
#include "LoopbackPeer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace rkw::test
{
LoopbackPeer::LoopbackPeer()
    : work (boost::asio::make_work_guard (io))
{
    // The work guard keeps run() from returning while nothing is queued.
    executorThread = std::thread ([this] { io.run(); });

    if (! client.connectToSocket ("127.0.0.1", listener.getPort(), 2000) || ! listener.accept())
        throw std::runtime_error ("loopback connect failed");
    server.adoptSocket (listener.releasePeer());

    clientSender = std::make_unique<Sender> (client, &io);
    clientSender->start();
}

LoopbackPeer::~LoopbackPeer()
{
    // A reader held in messageReceived must be let go before the disconnects.
    pauseReading (false);
    clientSender.reset();
    client.disconnect();
    server.disconnect();
    work.reset();
    io.stop();
    executorThread.join();
}

void LoopbackPeer::messageReceived (std::vector<std::uint8_t>&& payload)
{
    std::string error;
    auto envelope = decodeEnvelope (payload.data(), payload.size(), &error);
    std::unique_lock<std::mutex> g (lock);
    // While paused, this wait holds the caller, so reading stops and the client's queue can fill.
    changed.wait (g, [this] { return ! readingPaused; });
    if (envelope != nullptr)
        envelopes.push_back (envelope);
    changed.notify_all();
}

void LoopbackPeer::pauseReading (bool paused)
{
    std::lock_guard<std::mutex> g (lock);
    readingPaused = paused;
    changed.notify_all();
}

std::vector<EnvelopePtr> LoopbackPeer::received() const
{
    std::lock_guard<std::mutex> g (lock);
    return envelopes;
}

bool LoopbackPeer::waitFor (const std::function<bool (const std::vector<EnvelopePtr>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return pred (envelopes); });
}

bool LoopbackPeer::waitForCommand (int cmd, int timeoutMs) const
{
    return waitFor ([cmd] (const auto& all) {
        for (const auto& e : all)
            if (e->id() == ClientAudio::msg_base::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == cmd)
                return true;
        return false;
    }, timeoutMs);
}

bool LoopbackPeer::flush (int timeoutMs)
{
    using Id = ClientAudio::msg_base;
    const auto markers = [] (const std::vector<EnvelopePtr>& all) {
        return std::count_if (all.begin(), all.end(), [] (const EnvelopePtr& e) { return e->id() == Id::PING_REQ; });
    };
    // Counting earlier pings first keeps them from ending the wait: with 2 received, it takes a
    // third.
    const auto before = markers (received());
    clientSender->push (makeEnvelope (Id::PING_REQ));
    return waitFor ([&] (const auto& all) { return markers (all) > before; }, timeoutMs);
}
}
