#pragma once

#include "PositionLevels.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace rkw
{
// The levels of every rack position below maxPositions, a fixed table that the
// play-out (the only writer, on the audio thread) fills without allocating and
// any other thread reads. A reading is always one whole record: a sequence
// counter makes a reader retry while a record is half written.
class PositionLevelsTable
{
public:
    static constexpr int maxPositions = 16;

    // Positions outside 0 to maxPositions - 1 are ignored.
    void set (int position, const PositionLevels& levels) noexcept;
    // All zeros for a position never set or outside the table.
    PositionLevels get (int position) const noexcept;
    bool isKnown (int position) const noexcept;
    void clear() noexcept;

private:
    struct Slot
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::atomic<bool> known { false };
        std::atomic<float> left { 0.0f };
        std::atomic<float> right { 0.0f };
        std::atomic<bool> clipLeft { false };
        std::atomic<bool> clipRight { false };
        std::atomic<bool> hasAnalog { false };
    };

    std::array<Slot, maxPositions> slots;
};
}
