#pragma once

#include <cstdint>
#include <optional>

namespace rkw::imagepack
{
// Every generated frame carries its own index in its top-left corner pixel
// (repeated over a small block so scaling keeps it), so a test can read back
// which frame a control shows: red = low byte, green = high byte, blue = marker.
struct FrameCode
{
    static constexpr uint8_t marker = 0xA5;
    static constexpr int blockSize = 3;

    static uint32_t encode (int frameIndex)
    {
        const auto i = static_cast<uint32_t> (frameIndex) & 0xFFFFu;
        return 0xFF000000u | ((i & 0xFFu) << 16) | (((i >> 8) & 0xFFu) << 8) | marker;
    }

    // argb as read back from a rendered picture; empty when it is no frame code.
    static std::optional<int> decode (uint32_t argb)
    {
        if ((argb >> 24) < 0xF0u || (argb & 0xFFu) != marker)
            return std::nullopt;
        return static_cast<int> (((argb >> 16) & 0xFFu) | (((argb >> 8) & 0xFFu) << 8));
    }
};
}
