#pragma once

#include <cstdint>
#include <vector>

// The layout of a segment bar; the panel owns it, fills it before creating its
// bars and shares it among them.
struct FillBitMapDesc
{
    int count = 0;               // number of segments
    uint8_t shape = 0;           // 1: rounded segments (corner = half the height); else plain
    int width = 0;               // segment size in pixels
    int height = 0;
    int x = 0;                   // first segment's top-left inside the bar
    int y = 0;
    float spacing = 0.0f;        // corner-to-corner distance between segments
    bool horizontal = false;     // segments advance along x (else along y)
    bool reversed = false;       // segment i shows bit i (else bit count - 1 - i)
    uint32_t offColour = 0;      // ARGB of an unlit segment
    std::vector<uint32_t> onColours;   // ARGB of a lit segment, by bit number
};
