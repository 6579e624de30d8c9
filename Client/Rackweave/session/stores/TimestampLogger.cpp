/*
 * Writes time-stamped lines to a buffered file and keeps real-time threads away from its lock.
 * logMessage sends a marked thread's line to a lock-free queue and writes other lines directly
 * under the lock. The queue is emptied by drainRealtimeLocked, which runs before each direct line,
 * at each flush, on a change of file and at destruction. Functions ending in Locked expect the
 * caller to hold lock, which guards the stream, the file and reportedDrops.
 */
#include "TimestampLogger.h"

#include "InstalledLoggers.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace rkw
{
namespace
{
// One flag per thread, shared by all loggers, so a thread's mark holds whichever logger it writes
// to.
thread_local bool realtimeThread = false;

// The longest prefix of at most maxBytes bytes that does not cut a UTF-8 sequence.
size_t utf8Prefix (const char* text, size_t length, size_t maxBytes)
{
    if (length <= maxBytes)
        return length;
    size_t cut = maxBytes;
    // text[cut] is the first byte left out; if it is a continuation byte, the cut would split a
    // character. With maxBytes 240 and a two-byte character at 239 and 240, cut steps back once
    // and 239 is returned.
    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The stamp of a line, formatted without allocating; out needs 18 bytes.
void formatStamp (juce::int64 millisSinceEpoch, char* out, size_t outSize)
{
    auto seconds = millisSinceEpoch / 1000;
    auto millis = millisSinceEpoch % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1
    // ms, which becomes -1 s and 999 ms.
    if (millis < 0)
    {
        millis += 1000;
        --seconds;
    }
    int day = 0, hour = 0, minute = 0;
    // Stands in if localtime_r fails: the other fields then stay 0. Adding 60 keeps the second in
    // 0..59 for negative times.
    int second = static_cast<int> (((seconds % 60) + 60) % 60);
    const std::time_t t = static_cast<std::time_t> (seconds);
    std::tm local {};
    if (localtime_r (&t, &local) != nullptr)
    {
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    std::snprintf (out, outSize, "[%02d:%02d:%02d:%02d.%03d]", day, hour, minute, second, static_cast<int> (millis));
}
}

TimestampLogger::RealtimeThreadScope::RealtimeThreadScope() : previous (realtimeThread)
{
    realtimeThread = true;
}

TimestampLogger::RealtimeThreadScope::~RealtimeThreadScope()
{
    // Restoring the earlier value instead of false lets scopes nest: an inner one ending leaves
    // the thread marked.
    realtimeThread = previous;
}

bool TimestampLogger::isCurrentThreadRealtime()
{
    return realtimeThread;
}

juce::String TimestampLogger::formatTimestamp (juce::int64 millisSinceEpoch)
{
    char stamp[32];
    formatStamp (millisSinceEpoch, stamp, sizeof (stamp));
    return juce::String (stamp);
}

TimestampLogger::TimestampLogger (const juce::File& f)
{
    setLogFile (f);
    startTimer (flushIntervalMs);
}

TimestampLogger::~TimestampLogger()
{
    // Stopped first, so no timer flush runs on a logger that is being taken down.
    stopTimer();
    // A logger destroyed while installed would leave every later line to a
    // dangling sink (a session whose construction failed half-way never
    // uninstalls its own).
    InstalledLoggers::uninstall (*this);
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (nullptr);
    const juce::ScopedLock sl (lock);
    drainRealtimeLocked();
    if (stream != nullptr && stream->getStatus().wasOk())
        stream->flush();
    stream.reset();
}

void TimestampLogger::setLogFile (const juce::File& newFile)
{
    std::unique_ptr<juce::FileOutputStream> newStream;
    if (newFile != juce::File())
    {
        // Opened before the lock is taken, so threads that log do not wait for the disk. The
        // stream starts at the end of an existing file; if opening fails, the logger goes on
        // without a stream.
        newStream = std::make_unique<juce::FileOutputStream> (newFile, bufferBytes);
        if (newStream->failedToOpen())
            newStream.reset();
    }

    const juce::ScopedLock sl (lock);
    // Lines queued for the old file still belong to it.
    drainRealtimeLocked();
    if (stream != nullptr && stream->getStatus().wasOk())
        stream->flush();
    file = newFile;
    stream = std::move (newStream);
}

void TimestampLogger::applyLogSettings (const juce::String& logToFile, const juce::String& logFileName)
{
    if (logToFile != "yes")
        return;
    // A name that is not an absolute path gives an empty file, which closes the present log.
    setLogFile (juce::File::isAbsolutePath (logFileName) ? juce::File (logFileName) : juce::File());
}

void TimestampLogger::reopen()
{
    // setLogFile opens the new stream at the file's end before it flushes the old one. Buffered
    // lines must be in the file by then, or the new stream would start in front of them.
    flush();
    setLogFile (getLogFile());
}

juce::File TimestampLogger::getLogFile() const
{
    const juce::ScopedLock sl (lock);
    return file;
}

bool TimestampLogger::isWriting() const
{
    const juce::ScopedLock sl (lock);
    return stream != nullptr && stream->getStatus().wasOk();
}

void TimestampLogger::logMessage (const juce::String& message)
{
    if (realtimeThread)
    {
        pushRealtime (message);
        return;
    }
    const auto now = juce::Time::currentTimeMillis();
    const char* utf8 = message.toRawUTF8();
    const juce::ScopedLock sl (lock);
    // Queued lines were logged earlier, so they go first.
    drainRealtimeLocked();
    writeLineLocked (now, utf8, std::strlen (utf8));
}

void TimestampLogger::pushRealtime (const juce::String& message)
{
    RealtimeLine line;
    line.millis = juce::Time::currentTimeMillis();
    const char* utf8 = message.toRawUTF8();
    // Longer lines are cut to the slot's 240 bytes. The text has no terminator; the length travels
    // with it.
    const auto length = utf8Prefix (utf8, std::strlen (utf8), sizeof (line.text));
    std::memcpy (line.text, utf8, length);
    line.length = static_cast<std::uint16_t> (length);
    // bounded_push does not allocate: with the ring full it fails and the line is only counted.
    if (! realtimeQueue.bounded_push (line))
        droppedLines.fetch_add (1, std::memory_order_relaxed);
}

void TimestampLogger::drainRealtimeLocked()
{
    RealtimeLine line;
    while (realtimeQueue.pop (line))
        writeLineLocked (line.millis, line.text, line.length);

    // Reports only the drops since the last report: with 5 counted and 3 reported, the line says
    // 2.
    const auto dropped = droppedLines.load (std::memory_order_relaxed);
    if (dropped != reportedDrops)
    {
        const auto text = " logger, real-time lines dropped: " + juce::String (static_cast<juce::int64> (dropped - reportedDrops));
        reportedDrops = dropped;
        writeLineLocked (juce::Time::currentTimeMillis(), text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

void TimestampLogger::writeLineLocked (juce::int64 millis, const char* utf8, size_t bytes)
{
    // Lines are discarded without a stream or after a write error, queued ones too, as they have
    // already been popped.
    if (stream == nullptr || ! stream->getStatus().wasOk())
        return;
    char stamp[32];
    formatStamp (millis, stamp, sizeof (stamp));
    stream->write (stamp, std::strlen (stamp));
    stream->write (utf8, bytes);
    stream->write ("\r\n", 2);
}

void TimestampLogger::flush()
{
    const juce::ScopedLock sl (lock);
    drainRealtimeLocked();
    if (stream != nullptr && stream->getStatus().wasOk())
        stream->flush();
}

void TimestampLogger::timerCallback()
{
    flush();
}
}
