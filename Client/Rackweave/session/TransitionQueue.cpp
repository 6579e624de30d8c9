/*
 * Carries records from a producer thread to an event loop: push() queues a record and rings the
 * bell, the loop's wait on the bell's descriptor completes, and drain() passes the records to the
 * handler. Drops are counted by the producer and reported by drain() as the difference since its
 * last report. attach() must come before records can be handled by the loop, and detach() ends the
 * watching but leaves the queue as it is.
 */
#include "TransitionQueue.h"

#include <cstring>
#include <unistd.h>

namespace rkw
{
namespace
{
// The longest prefix of at most maxBytes bytes that does not cut a UTF-8 sequence.
std::size_t utf8Prefix (const char* text, std::size_t length, std::size_t maxBytes)
{
    if (length <= maxBytes)
        return length;
    // Steps back while the first byte left out is a continuation byte: for the two bytes C3 A9 and
    // a limit of 1, the cut moves from 1 to 0.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}
}

TransitionQueue::TransitionQueue() = default;

TransitionQueue::~TransitionQueue()
{
    detach();
}

bool TransitionQueue::push (const Record& record) noexcept
{
    pushed.fetch_add (1, std::memory_order_relaxed);
    const bool queued = queue.push (record);
    if (! queued)
        dropped.fetch_add (1, std::memory_order_relaxed);
    bell.ring();
    return queued;
}

bool TransitionQueue::push (Kind kind, std::int32_t a, std::int32_t b, std::int32_t c, double x, double y) noexcept
{
    Record r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    r.x = x;
    r.y = y;
    return push (r);
}

bool TransitionQueue::pushText (const char* utf8) noexcept
{
    Record r;
    r.kind = Kind::text;
    if (utf8 != nullptr)
    {
        const auto length = utf8Prefix (utf8, std::strlen (utf8), sizeof (r.text) - 1);
        std::memcpy (r.text, utf8, length);
        r.text[length] = 0;
    }
    return push (r);
}

void TransitionQueue::attach (boost::asio::io_context& loop, Handler h, DropReport report)
{
    detach();
    handler = std::move (h);
    dropReport = std::move (report);
    // Without a descriptor the handler stays set but nothing is watched, so records are handled
    // only when drain() is called directly.
    if (bell.descriptor() < 0)
        return;
    // The descriptor stays the bell's: asio watches a duplicate of it.
    const int copy = ::dup (bell.descriptor());
    if (copy < 0)
        return;
    descriptor = std::make_unique<boost::asio::posix::stream_descriptor> (loop, copy);
    watching = std::make_shared<std::atomic<bool>> (true);
    watch();
}

void TransitionQueue::detach()
{
    // A completion already queued when cancel() runs can still arrive without an error; the flag,
    // which the callback co-owns, stops it before it touches this object.
    if (watching != nullptr)
        watching->store (false);
    if (descriptor != nullptr)
    {
        boost::system::error_code ignored;
        descriptor->cancel (ignored);
        descriptor->close (ignored);
        descriptor.reset();
    }
}

void TransitionQueue::watch()
{
    auto alive = watching;
    descriptor->async_wait (boost::asio::posix::stream_descriptor::wait_read,
                            [this, alive] (const boost::system::error_code& error) {
                                if (error || ! alive->load())
                                    return;
                                // The next wait starts before the handlers run, because a handler
                                // that calls detach() leaves descriptor null.
                                watch();
                                drain();
                            });
}

std::size_t TransitionQueue::drain()
{
    // Answered before the first pop, so that a ring for a record pushed during the loop is not
    // cleared unseen.
    bell.answer();
    std::size_t handled = 0;
    Record record;
    while (queue.pop (record))
    {
        ++handled;
        if (handler)
            handler (record);
    }
    const auto now = dropped.load();
    if (now != reported)
    {
        // With 7 drops in total and 4 already reported, 3 are passed on; a later drop waits for
        // the next drain.
        const auto since = now - reported;
        reported = now;
        if (dropReport)
            dropReport (since);
    }
    return handled;
}
}
