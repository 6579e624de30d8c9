#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

// The controls changed since the last batch, one atomic flag per control index,
// and whether a batch is open. Any thread may mark (host automation marks from
// the audio thread); only the message thread takes and clears. Nothing here
// locks or allocates after construction.
class DirtyFlags
{
public:
    explicit DirtyFlags (std::size_t numControls);

    std::size_t size() const noexcept { return count; }

    // Marks the index; true when this mark opened a new batch, so that the
    // caller arms the batch timer once per batch. An index outside 0..size-1
    // is ignored (false).
    bool mark (int index) noexcept;

    // Closes the open batch: the next mark opens a new one. Call before taking
    // the flags, so that a mark racing with the take is never lost.
    void closeBatch() noexcept;

    // Clears the flag of index; true when it was set.
    bool take (int index) noexcept;

    // Closes the batch and clears every flag.
    void clear() noexcept;

    bool isBatchOpen() const noexcept { return batchOpen.load(); }
    bool isMarked (int index) const noexcept;

private:
    std::size_t count;
    std::unique_ptr<std::atomic<bool>[]> flags;
    std::atomic<bool> batchOpen { false };
};
