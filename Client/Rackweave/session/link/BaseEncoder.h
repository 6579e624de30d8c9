#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rkw
{
// Encoder of one mono audio stream into packets. Each encode call appends zero
// or more packets, in stream order; samples short of a packet stay inside the
// encoder for later calls.
class BaseEncoder
{
public:
    using Packet = std::shared_ptr<std::vector<std::uint8_t>>;
    using PacketList = std::vector<Packet>;

    virtual ~BaseEncoder();
    virtual void encode (const double* samples, int count, PacketList& packets) = 0;
    virtual void encode (const float* samples, int count, PacketList& packets) = 0;
    // The largest count one encode call accepts.
    virtual int maxSamplesPerCall() const = 0;
};
}
