#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rkw
{
// Decoder of one mono audio stream. Each call decodes one packet and resizes
// the sample vector to the samples it yielded (none for a bad packet).
class BaseDecoder
{
public:
    virtual ~BaseDecoder();
    virtual void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<double>& samples) = 0;
    virtual void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples) = 0;
};
}
