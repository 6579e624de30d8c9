#pragma once

#include <cstdint>

// The look of a brightness lamp; owned by the panel and shared by its lamps.
struct FillLEDDesc
{
    uint8_t shape = 0;      // 1: rounded rectangle with a corner of half the height; else plain
    int width = 0;
    int height = 0;
    uint32_t colour = 0;    // ARGB
};
