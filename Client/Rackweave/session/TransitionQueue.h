#pragma once

#include "RealtimeBell.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace rkw
{
// What the audio thread hands to the "Session" thread at a transition of the
// link: small fixed records through a preallocated single-producer queue,
// announced by a RealtimeBell that the session's event loop watches. The
// "Session" thread turns each record into its messages and log lines, in
// the order the audio thread pushed them.
class TransitionQueue
{
public:
    enum class Kind : std::uint8_t
    {
        audioCmd,           // a: command, x: value
        clientInfo,         // a: block size, x: sample rate
        setCodec,           // a: type, b: depth, c: bit rate, x: transmit rate
        playbackStatus,     // a: playing
        startPlayback,      // a: sync, x: position ms, y: back-off samples
        stopPlayback,
        modifyQueueSize,    // a: channel, x: delta ms
        roundTripSaved,     // a: round trip ms
        roundTripMeasured,  // a: round trip ms
        sendQueueFull,
        audioResumed,
        reflowed,           // a: samples to buffer
        blockReset,         // a: 0 start, 1 end
        rebuildLink,        // fresh channel sets wanted
        linkApplied,        // the audio thread took a new link; the old one waits to be freed
        playoutRecentred,   // a: debt samples, b: held samples, x: server's change ms
        text                // text: a line for the log
    };

    static constexpr int textBytes = 112;
    static constexpr std::size_t capacity = 1024;

    struct Record
    {
        Kind kind = Kind::text;
        std::int32_t a = 0, b = 0, c = 0;
        double x = 0.0, y = 0.0;
        char text[textBytes] {};
    };

    using Handler = std::function<void (const Record&)>;
    using DropReport = std::function<void (std::uint64_t droppedSinceLastReport)>;

    TransitionQueue();
    ~TransitionQueue();

    TransitionQueue (const TransitionQueue&) = delete;
    TransitionQueue& operator= (const TransitionQueue&) = delete;

    // The producer (the audio thread, or a thread that holds the session's
    // audio lock). Never allocates or blocks; a full queue drops the record
    // and counts it. Rings the bell either way.
    bool push (const Record& record) noexcept;
    bool push (Kind kind, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0, double x = 0.0,
               double y = 0.0) noexcept;
    // A text record; longer text is cut at a character boundary.
    bool pushText (const char* utf8) noexcept;

    // Makes the loop's thread run handler for every record as soon as the
    // bell rings, and report drops there; neither may throw. Call before the
    // loop runs.
    void attach (boost::asio::io_context& loop, Handler handler, DropReport dropReport);
    // Stops watching; records left stay queued.
    void detach();

    // The consumer: handles every queued record now. Returns how many.
    std::size_t drain();

    std::uint64_t getDropped() const noexcept { return dropped.load(); }
    // Every record offered to push, dropped ones included: a count that has
    // moved shows that the consumer was given work.
    std::uint64_t getPushed() const noexcept { return pushed.load(); }
    bool empty() const noexcept { return queue.read_available() == 0; }

private:
    void watch();

    boost::lockfree::spsc_queue<Record, boost::lockfree::capacity<capacity>> queue;
    RealtimeBell bell;
    std::unique_ptr<boost::asio::posix::stream_descriptor> descriptor;
    Handler handler;
    DropReport dropReport;
    std::atomic<std::uint64_t> dropped { 0 };
    std::atomic<std::uint64_t> pushed { 0 };
    std::uint64_t reported = 0;
    std::shared_ptr<std::atomic<bool>> watching;
};
}
