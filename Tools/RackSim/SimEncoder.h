#pragma once

#include "SimStreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rkw::sim
{
using Packet = std::vector<std::uint8_t>;
using PacketList = std::vector<Packet>;

// Encoder of one mono channel: samples in, zero or more complete packets out.
class SimEncoder
{
public:
    virtual ~SimEncoder() = default;
    virtual void encode (const float* samples, std::size_t count, PacketList& packets) = 0;
    // Samples carried by each packet.
    virtual int samplesPerPacket() const = 0;

    // Throws std::runtime_error for a format that cannot be encoded.
    static std::unique_ptr<SimEncoder> create (const SimStreamFormat& format);
};
}
