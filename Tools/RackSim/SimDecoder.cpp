/*
 * Picks the decoder for a stream format: a problem found by validation throws first, then type 1
 * gives Opus and anything else FLAC.
 */
#include "SimDecoder.h"
#include "FlacSimDecoder.h"
#include "OpusSimDecoder.h"

#include <stdexcept>

namespace rkw::sim
{
std::unique_ptr<SimDecoder> SimDecoder::create (const SimStreamFormat& format)
{
    if (const auto problem = format.validate(); ! problem.empty())
        throw std::runtime_error ("decoder: " + problem);
    if (format.type == 1)
        return std::make_unique<OpusSimDecoder>();
    return std::make_unique<FlacSimDecoder> (format.depth);
}
}
