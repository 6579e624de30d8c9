#pragma once

#include "SimAudio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rkw::sim
{
// The simulator's own WavPack stream decoder on libwavpack: takes the bytes
// of an upload as they come, decodes every complete block group and keeps
// the audio. Any fault of the stream is kept as an error text.
class SimWavPackDecoder
{
public:
    void push (const void* data, std::size_t size);

    const SimAudio& audio() const { return decoded; }
    // Bytes of an unfinished block group still waiting.
    std::size_t pendingBytes() const { return pending.size(); }
    const std::string& error() const { return failure; }

private:
    void decodeGroup (std::size_t size);

    std::vector<char> pending;
    SimAudio decoded;
    bool formatKnown = false;
    std::string failure;
};
}
