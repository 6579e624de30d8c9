#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace rkw { class Equip; }

// One quarter-hour mark of the schedule grid; the quarter that begins there
// lies below its line.
struct TimeRow
{
    std::int64_t time = 0;  // ms since 1970 UTC
    juce::String label;     // the clock time on full hours, else empty
    juce::Colour colour;
    bool bookableForUnitInUse = false;
    bool bookable = false;
    int y = 0;
};

enum class BlockState
{
    Unavailable = 0,
    Reserving = 1,
    Reserved = 2,
    OutForRepair = 3,
    Cancelling = 4,
};

struct ReservationBlock
{
    int unitId = 0;  // the unit's product id
    std::int64_t start = 0, end = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int iconX = 0, iconY = 0, iconWidth = 0, iconHeight = 0;
    BlockState state = BlockState::Unavailable;
    int reservationId = 0;
};

struct EquipColumn
{
    int x = 0, width = 0;
    juce::String title, subtitle;
    std::shared_ptr<rkw::Equip> equip;
    std::vector<ReservationBlock> blocks;
};
