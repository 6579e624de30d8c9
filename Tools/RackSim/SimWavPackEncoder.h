#pragma once

#include "SimAudio.h"

#include <vector>

namespace rkw::sim
{
// The simulator's own WavPack encoder, written on libwavpack directly (never
// on the client's classes): a whole file as one block stream, lossless.
class SimWavPackEncoder
{
public:
    // Empty when the library refuses the format.
    static std::vector<char> encode (const SimAudio& audio);
};
}
