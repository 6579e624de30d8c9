#pragma once

#include <atomic>

namespace rkw
{
// Wakes a thread that waits in an event loop (an io_context) from the audio
// thread without a lock: ring is a flag exchange and, only when the flag was
// down, one write to an eventfd; the loop watches the descriptor. Rings given
// before the loop answers fold into one.
class RealtimeBell
{
public:
    RealtimeBell();
    ~RealtimeBell();

    RealtimeBell (const RealtimeBell&) = delete;
    RealtimeBell& operator= (const RealtimeBell&) = delete;

    void ring() noexcept;
    // The waiting side, before it looks for work: empties the descriptor and
    // then lowers the flag, so a ring after this call wakes the loop again.
    void answer() noexcept;

    // Readable while a ring is unanswered; -1 when no descriptor could be made.
    int descriptor() const noexcept { return fd; }

private:
    int fd = -1;
    std::atomic<bool> rung { false };
};
}
