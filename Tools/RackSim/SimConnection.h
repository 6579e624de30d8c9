#pragma once

#include "FramedConnection.h"
#include "ClientAudioIntf.pb.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace rkw::sim
{
// One accepted client socket. Frames are read by a FramedConnection; what
// the simulator sends waits in two lanes (control, and audio with the
// indications that belong to it), each written in order at its due time by
// the connection's own writer thread. Faults that break the framing are raw
// bytes written by that same thread on the same socket, so they never cut
// into a frame.
class SimConnection : private FramedConnection::Listener
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using EnvelopeRef = std::shared_ptr<const ClientAudio::msg_base>;
    enum class Lane { control = 0, audio = 1 };

    struct Callbacks
    {
        // On the reader thread, one call per frame, in order.
        std::function<void (std::vector<std::uint8_t>&& payload, TimePoint arrival)> frame;
        // On the reader thread, once, when the connection has ended.
        std::function<void()> lost;
        // On the writer thread after each envelope's frame was written.
        std::function<void (const EnvelopeRef&, std::size_t bytes, TimePoint written)> sent;
        // Log lines from the reader or writer thread.
        std::function<void (const std::string&)> log;
    };

    SimConnection (int socketFd, int index, Callbacks callbacks);
    ~SimConnection() override;   // stops the writer, closes and joins the reader

    void start();
    int index() const { return connectionIndex; }
    int receiveBufferBytes() const;
    bool hasEnded() const { return ended.load(); }

    // Each lane keeps its order: a frame is never due before the one queued
    // ahead of it in the same lane.
    void queueEnvelope (Lane lane, EnvelopeRef envelope, TimePoint due);
    void queueRaw (Lane lane, std::vector<std::uint8_t> bytes, TimePoint due, bool closeAfter);
    void queueClose (Lane lane, TimePoint due);

    // Stops taking frames off the socket (the client's writes then back up
    // until its buffers are full); 0 ms means until resumed or closed.
    void stopReading (double ms);
    void resumeReading();
    // A hung server: reads nothing more for good, but still notices the
    // client's close, so that the next client is served.
    void goSilent();

    // Ends the connection now from any thread (not the reader's callbacks).
    void shutdown();

private:
    struct Item
    {
        TimePoint due;
        std::uint64_t sequence = 0;
        EnvelopeRef envelope;
        std::vector<std::uint8_t> bytes;   // the encoded payload, or raw bytes
        bool raw = false;
        bool close = false;
    };

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (std::vector<std::uint8_t>&& payload) override;

    void push (Lane lane, Item item);
    void writerLoop();
    bool peerHasClosed() const;
    bool writeRaw (const std::vector<std::uint8_t>& bytes);

    const int fd;
    const int connectionIndex;
    Callbacks callbacks;
    FramedConnection connection;

    std::mutex laneLock;
    std::condition_variable laneWake;
    std::deque<Item> lanes[2];
    TimePoint lastDue[2] {};
    std::uint64_t nextSequence = 0;
    bool writerStop = false;
    std::thread writer;

    std::mutex readLock;
    std::condition_variable readWake;
    bool readingStopped = false;
    bool silent = false;
    TimePoint readingResumesAt {};
    bool closing = false;

    std::atomic<bool> ended { false };
};
}
