#pragma once

#include "SimStreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rkw::sim
{
// Decoder of one mono channel, one packet per call.
class SimDecoder
{
public:
    virtual ~SimDecoder() = default;
    // Replaces samples with the packet's samples; false for a packet that
    // does not decode (samples is then empty).
    virtual bool decode (const std::uint8_t* data, std::size_t size, std::vector<float>& samples) = 0;

    // Throws std::runtime_error for a format that cannot be decoded.
    static std::unique_ptr<SimDecoder> create (const SimStreamFormat& format);
};
}
