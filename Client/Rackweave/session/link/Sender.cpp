/*
 * Moves envelopes from a shared deque to the connection: push appends, the loop in run takes one
 * at a time, and write serialises and sends it. sendNow enters write directly and so overtakes
 * whatever is queued. queueLock guards the deque and sendLock the buffer and the frame being
 * written, so producers don't wait for the socket. Around each write a few atomics are set, which
 * the timer callback reads to spot one that hangs. A failed write ends the thread, and start must
 * be called to send from the queue again.
 */
#include "Sender.h"

#include "LogText.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace rkw
{
namespace
{
using Id = ClientAudio::msg_base;

// What clearAudio removes: the live stream's audio and the readings that
// belong to it.
constexpr Id::id_e audioIds[] = { Id::AUDIO, Id::OFFLINE_AUDIO, Id::AUDIO_LINK_IND, Id::INDICATOR };

bool isAudio (const EnvelopePtr& e)
{
    return std::find (std::begin (audioIds), std::end (audioIds), e->id()) != std::end (audioIds);
}

// A tenth of the limit, held between 1 ms and 1 s: 200 gives 20, while 90000 gives 1000 rather
// than 9000. A hang is therefore noticed up to about one period after the limit.
int checkPeriodFor (int watchdogMs)
{
    return std::clamp (watchdogMs / 10, 1, 1000);
}
}

Sender::Sender (FramedConnection& c, boost::asio::io_context* exec, int watchdog)
    : juce::Thread ("Sender"), connection (c), executor (exec), watchdogMs (std::max (1, watchdog))
{
    startTimer (checkPeriodFor (watchdogMs.load()));
}

Sender::~Sender()
{
    // The timer goes first, as its callback uses members and the connection. If stop times out it
    // has shut the socket down, and the wait is then unlimited because the thread still uses this
    // object.
    stopTimer();
    if (! stop())
        waitForThreadToExit (-1);
    std::lock_guard<std::mutex> g (queueLock);
    queue.clear();
}

void Sender::log (const juce::String& text)
{
    juce::Logger::writeToLog (":0 " + text);
}

void Sender::setWatchdogMs (int ms)
{
    watchdogMs.store (std::max (1, ms));
    startTimer (checkPeriodFor (watchdogMs.load()));
}

void Sender::push (EnvelopePtr envelope)
{
    if (envelope == nullptr)
        return;
    if (! connected.load())
    {
        juce::Logger::writeToLog (" Sender: dropping message (not connected), id=" + juce::String (int (envelope->id())));
        return;
    }
    if (! isThreadRunning())
        return;

    {
        std::lock_guard<std::mutex> g (queueLock);
        // The test comes before the append, so the queue can reach one more than the limit: with
        // 300000 queued a push is accepted, with 300001 it throws.
        if (queue.size() > queueLimit.load())
            throw std::runtime_error ("send, queue full");
        queue.push_back (std::move (envelope));
    }
    queueChanged.notify_one();
}

void Sender::sendNow (EnvelopePtr envelope)
{
    if (envelope == nullptr)
        return;
    try
    {
        write (*envelope);
    }
    catch (const std::exception& e)
    {
        // A write that throws skips its own disarm; left armed, the timer would later report a
        // timeout for a write that had already ended.
        disarmWatchdog();
        log ("send, Exception: " + LogText::ofException (e));
    }
}

void Sender::write (const ClientAudio::msg_base& envelope)
{
    // Taken before arming, so time spent waiting for another thread's frame doesn't count towards
    // the timeout.
    std::lock_guard<std::mutex> g (sendLock);
    armWatchdog();

    // Must precede the serialising call, which relies on the sizes this one caches.
    const auto size = envelope.ByteSizeLong();
    sendBuffer.setSize (size);
    if (size > 0)
        envelope.SerializeWithCachedSizesToArray (static_cast<std::uint8_t*> (sendBuffer.getData()));

    if (! connection.sendFrame (sendBuffer.getData(), size, connectionNumber.load()))
        throw std::runtime_error ("send, message send failed");

    disarmWatchdog();
}

void Sender::armWatchdog()
{
    // The flag is raised last, so a timer tick that sees it up also finds the start time and
    // serial of this write.
    writeStartedMs.store (juce::Time::getMillisecondCounter());
    writeSerial.fetch_add (1);
    writing.store (true);
}

void Sender::disarmWatchdog()
{
    writing.store (false);
}

void Sender::hiResTimerCallback()
{
    if (! writing.load())
        return;
    const auto serial = writeSerial.load();
    const auto started = writeStartedMs.load();
    const auto now = juce::Time::getMillisecondCounter();
    // A write that ended, or a new one that began, while this looked: its
    // start may be later than the time read, which unsigned would make a
    // timeout of ages (the timer thread held up on a loaded machine).
    if (writeSerial.load() != serial || ! writing.load())
        return;
    // Signed, so that the counter's wrap still counts forwards.
    const auto elapsed = std::int32_t (now - started);
    // Each write is timed out once; later ticks with the same serial return here. Serials in use
    // begin at 1, so the initial 0 matches none.
    if (serial == firedSerial || elapsed < watchdogMs.load())
        return;

    firedSerial = serial;
    log ("send, timeout");
    connection.shutdownSocket (connectionNumber.load());
}

void Sender::run()
{
    log ("send thread, start");
    bool failed = false;
    try
    {
        for (;;)
        {
            EnvelopePtr next;
            {
                std::unique_lock<std::mutex> g (queueLock);
                queueChanged.wait (g, [this] { return threadShouldExit() || ! queue.empty(); });
                // A stop wins over queued envelopes: they stay unsent until the queue is cleared.
                if (threadShouldExit())
                    break;
                next = std::move (queue.front());
                queue.pop_front();
            }
            // Outside queueLock, so a slow socket doesn't block push.
            write (*next);
        }
    }
    catch (const std::exception& e)
    {
        failed = true;
        log ("send, Exception: " + LogText::ofException (e));
    }

    disarmWatchdog();
    // After a failed write the stream may hold half a frame: end the
    // connection so the reader reports it lost. A requested stop leaves the
    // socket alone; either way a later connection is not this thread's.
    if (failed)
        connection.shutdownSocket (connectionNumber.load());
    log ("send thread, stop");
}

bool Sender::stop()
{
    {
        // Signalled under the lock, so the request can't fall between the thread's check of its
        // condition and its sleep, where the notification would be missed.
        std::lock_guard<std::mutex> g (queueLock);
        signalThreadShouldExit();
    }
    queueChanged.notify_all();

    if (waitForThreadToExit (stopWaitMs))
        return true;

    log ("thread Sender did not exit - try disconnect");
    connection.shutdownSocket (connectionNumber.load());
    return false;
}

void Sender::start (std::uint64_t forConnection)
{
    // The number is set before the thread starts, so its first write already names the right
    // connection.
    connectionNumber.store (forConnection);
    clearQueue();
    connected.store (true);
    startThread();
}

void Sender::clearQueue()
{
    std::lock_guard<std::mutex> g (queueLock);
    queue.clear();
}

void Sender::clearAudio()
{
    std::size_t before = 0;
    {
        std::lock_guard<std::mutex> g (queueLock);
        before = queue.size();
        queue.erase (std::remove_if (queue.begin(), queue.end(), isAudio), queue.end());
    }
    log ("sender, clear audio - items in queue: " + juce::String (juce::int64 (before)));
}

int Sender::countQueuedFileData() const
{
    std::lock_guard<std::mutex> g (queueLock);
    return int (std::count_if (queue.begin(), queue.end(),
                               [] (const EnvelopePtr& e) { return e->id() == Id::AUDIO_FILE_DATA; }));
}

// An envelope that the thread has already taken off the queue is out of reach here and may still
// be sent.
void Sender::purgeTransfer (std::int32_t transferId)
{
    std::lock_guard<std::mutex> g (queueLock);
    queue.erase (std::remove_if (queue.begin(), queue.end(),
                                 [transferId] (const EnvelopePtr& e) {
                                     return (e->id() == Id::AUDIO_FILE_DATA && e->audio_file_data().id() == transferId)
                                         || (e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().id() == transferId);
                                 }),
                 queue.end());
}

std::size_t Sender::queueSize() const
{
    std::lock_guard<std::mutex> g (queueLock);
    return queue.size();
}
}
