#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <boost/lockfree/queue.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace rkw
{
// The program's log sink: one time-stamped line per message,
// "[dd:hh:mm:ss.mmm]" (day of the month first, local time), the text and
// CR LF, into a 16384-byte buffered file that is flushed every 500 ms on the
// message thread. Without an open file nothing is written.
//
// Threads marked real-time (RealtimeThreadScope) never touch the lock or the
// disk: their lines go into a fixed ring of fixed-size slots and are written
// by the next flush (or the next line logged by an ordinary thread).
class TimestampLogger : public juce::Logger,
                        private juce::Timer
{
public:
    static constexpr int bufferBytes = 16384;
    static constexpr int flushIntervalMs = 500;
    static constexpr int realtimeSlots = 256;
    static constexpr int realtimeSlotBytes = 240;

    // An empty file leaves the logger without a stream: it writes nothing.
    explicit TimestampLogger (const juce::File& file = {});
    ~TimestampLogger() override;

    void logMessage (const juce::String& message) override;

    // The "logToFile"/"logFileName" rule: with logging on, continue in the
    // named file (appending); with it off, nothing changes.
    void applyLogSettings (const juce::String& logToFile, const juce::String& logFileName);

    // Replaces the stream by one on the given file; the old one is flushed and closed.
    void setLogFile (const juce::File& file);

    // Continues in the same file from its present end: lines another logger
    // wrote there meanwhile stay.
    void reopen();

    juce::File getLogFile() const;
    bool isWriting() const;

    // Writes queued real-time lines and flushes the file.
    void flush();

    // Lines from real-time threads that found the ring full since the start.
    std::uint64_t getDroppedRealtimeLines() const { return droppedLines.load(); }

    // Marks the calling thread as real-time for the scope's life.
    class RealtimeThreadScope
    {
    public:
        RealtimeThreadScope();
        ~RealtimeThreadScope();
        RealtimeThreadScope (const RealtimeThreadScope&) = delete;
        RealtimeThreadScope& operator= (const RealtimeThreadScope&) = delete;

    private:
        bool previous;
    };
    static bool isCurrentThreadRealtime();

    // "[dd:hh:mm:ss.mmm]" for a wall-clock time in milliseconds since 1970.
    static juce::String formatTimestamp (juce::int64 millisSinceEpoch);

private:
    struct RealtimeLine
    {
        juce::int64 millis;
        std::uint16_t length;
        char text[realtimeSlotBytes];
    };

    void timerCallback() override;
    void writeLineLocked (juce::int64 millis, const char* utf8, size_t bytes);
    void drainRealtimeLocked();
    void pushRealtime (const juce::String& message);

    juce::File file;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::CriticalSection lock;
    boost::lockfree::queue<RealtimeLine, boost::lockfree::capacity<realtimeSlots>> realtimeQueue;
    std::atomic<std::uint64_t> droppedLines { 0 };
    std::uint64_t reportedDrops = 0;
};
}
