#pragma once

#include <cstdint>

namespace rkw
{
// One entry of a booking price list, as CALENDAR_INFO carries it.
struct BookingItem
{
    int prodId = 0;
    std::int64_t startSec = 0;   // seconds since 1970 UTC
    std::int64_t endSec = 0;
    float cost = 0.0f;           // credits
    int timeBankSecs = 0;        // seconds taken from the unit's time bank
};
}
