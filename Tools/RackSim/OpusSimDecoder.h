#pragma once

#include "SimDecoder.h"

#include <opus/opus.h>

namespace rkw::sim
{
// Opus at 48000 Hz mono. The encoder's look-ahead of 312 samples is dropped
// from the head of every stream, so decoded audio lines up with the input.
class OpusSimDecoder : public SimDecoder
{
public:
    static constexpr int lookAhead = 312;

    OpusSimDecoder();
    ~OpusSimDecoder() override;

    bool decode (const std::uint8_t* data, std::size_t size, std::vector<float>& samples) override;

private:
    OpusDecoder* decoder = nullptr;
    std::vector<float> scratch;
    int toDiscard = lookAhead;
};
}
