#pragma once

#include "Envelope.h"
#include "FramedConnection.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace boost::asio
{
class io_context;
}

namespace rkw
{
// The single path by which envelopes leave for the rack server. Producers on
// any thread push shared envelopes into one FIFO; the thread "Sender" writes
// each as one frame. sendNow writes at once on the caller's thread; both paths
// hold the send lock for a whole frame, so frames never interleave. A write
// that hangs longer than the watchdog time gets the socket shut down.
class Sender : public juce::Thread,
               private juce::HighResolutionTimer
{
public:
    static constexpr int defaultWatchdogMs = 90000;
    // More than this many queued envelopes refuse the next push.
    static constexpr std::size_t defaultQueueLimit = 300000;
    static constexpr int stopWaitMs = 1000;

    explicit Sender (FramedConnection& connection, boost::asio::io_context* executor = nullptr,
                     int watchdogMs = defaultWatchdogMs);
    ~Sender() override;

    // Queues the envelope while connected and the thread runs; otherwise drops
    // it. Throws std::runtime_error "send, queue full" when the queue holds
    // more than getQueueLimit() envelopes. A null envelope is ignored.
    void push (EnvelopePtr envelope);

    // Writes the envelope on the calling thread, ahead of the queue. Failures
    // are logged; never throws.
    void sendNow (EnvelopePtr envelope);

    // Removes queued audio, meter and level messages; others keep their order.
    void clearAudio();
    int countQueuedFileData() const;
    // Removes queued AUDIO_FILE_DATA and AUDIO_FILE_CMD of one transfer, so
    // that nothing of a cancelled transfer follows its cancel; others keep
    // their order.
    void purgeTransfer (std::int32_t transferId);
    std::size_t queueSize() const;
    void clearQueue();

    // The connection-made sequence: empty queue, connected, thread started.
    // Given the connection's number (FramedConnection::getConnectionNumber),
    // every write and shutdown concerns that connection alone: until the
    // session stops this thread, a later connection may already be open.
    void start (std::uint64_t connectionNumber = FramedConnection::anyConnection);
    void setConnected (bool isConnected) { connected.store (isConnected); }
    bool isConnected() const { return connected.load(); }

    // Asks the thread to end and waits up to stopWaitMs; when it does not end,
    // shuts the socket down so a blocked write returns. True when it ended.
    bool stop();

    // The session's executor, where an upload posts its completion.
    boost::asio::io_context* getExecutor() const { return executor.load(); }
    void setExecutor (boost::asio::io_context* newExecutor) { executor.store (newExecutor); }

    std::size_t getQueueLimit() const { return queueLimit.load(); }
    void setQueueLimit (std::size_t limit) { queueLimit.store (limit); }

    int getWatchdogMs() const { return watchdogMs.load(); }
    void setWatchdogMs (int ms);

private:
    void run() override;
    void hiResTimerCallback() override;

    // Serialises and writes one envelope under the send lock; throws on failure.
    void write (const ClientAudio::msg_base& envelope);
    void armWatchdog();
    void disarmWatchdog();
    static void log (const juce::String& text);

    juce::MemoryBlock sendBuffer;
    std::atomic<bool> connected { false };
    FramedConnection& connection;
    std::atomic<std::uint64_t> connectionNumber { FramedConnection::anyConnection };
    std::mutex sendLock;
    mutable std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<EnvelopePtr> queue;
    std::atomic<std::size_t> queueLimit { defaultQueueLimit };
    std::atomic<boost::asio::io_context*> executor;

    // The watchdog checks the write in progress periodically instead of being
    // started and stopped around every frame (each restart costs a thread).
    std::atomic<int> watchdogMs;
    std::atomic<bool> writing { false };
    std::atomic<std::uint32_t> writeStartedMs { 0 };
    std::atomic<std::uint64_t> writeSerial { 0 };
    std::uint64_t firedSerial = 0;   // timer thread only
};
}
