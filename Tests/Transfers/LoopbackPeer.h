#pragma once

#include "Envelope.h"
#include "FramedConnection.h"
#include "LoopbackListener.h"
#include "Sender.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rkw::test
{
// A rack-server stand-in on loopback TCP that keeps every envelope it
// receives, and the client side with a running Sender connected to it and an
// executor thread playing the session's io_context.
class LoopbackPeer : private FramedConnection::Listener
{
public:
    LoopbackPeer();
    ~LoopbackPeer() override;

    Sender& sender() { return *clientSender; }
    boost::asio::io_context& executor() { return io; }
    bool isExecutorThread() const { return std::this_thread::get_id() == executorThread.get_id(); }

    std::vector<EnvelopePtr> received() const;
    // Waits until pred holds over the received envelopes.
    bool waitFor (const std::function<bool (const std::vector<EnvelopePtr>&)>& pred, int timeoutMs) const;
    // Waits until an AUDIO_FILE_CMD with that command has arrived.
    bool waitForCommand (int cmd, int timeoutMs) const;

    // Queues a marker behind whatever the client's sender holds and waits for
    // it: everything queued before it has arrived by then.
    bool flush (int timeoutMs);

    // Holds the server's reading back, so that the client's queue fills up.
    void pauseReading (bool paused);

private:
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (std::vector<std::uint8_t>&& payload) override;

    struct NullListener : FramedConnection::Listener
    {
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (std::vector<std::uint8_t>&&) override {}
    };

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::thread executorThread;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<EnvelopePtr> envelopes;
    bool readingPaused = false;

    LoopbackListener listener;
    NullListener clientListener;
    FramedConnection server { *this };
    FramedConnection client { clientListener };
    std::unique_ptr<Sender> clientSender;
};
}
