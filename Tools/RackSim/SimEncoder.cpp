/*
 * Picks the encoder for a stream format: an invalid one throws before anything is built, Opus
 * takes the bit rate, FLAC the sample rate and depth.
 */
#include "SimEncoder.h"
#include "FlacSimEncoder.h"
#include "OpusSimEncoder.h"

#include <stdexcept>

namespace rkw::sim
{
std::unique_ptr<SimEncoder> SimEncoder::create (const SimStreamFormat& format)
{
    if (const auto problem = format.validate(); ! problem.empty())
        throw std::runtime_error ("encoder: " + problem);
    if (format.type == 1)
        return std::make_unique<OpusSimEncoder> (format.bitRate);
    return std::make_unique<FlacSimEncoder> (int (format.sampleRate), format.depth);
}
}
