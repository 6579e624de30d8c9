#pragma once

#include "Codec.h"
#include "SampleRing.h"

#include <zita-resampler/resampler.h>

#include <array>
#include <cstdint>
#include <memory>

namespace rkw
{
// One mono channel of the host's input on its way to the server: the audio
// thread writes the ring, "CTS" reads it, converts it from the host rate to
// the transmit rate and encodes it.
class ClientToServerChan
{
public:
    // The ring's size unless the builder gives one: the longest delay at
    // the highest host rate.
    static constexpr int ringSize = 480000;
    static constexpr int retrieveThreshold = 512;   // more than this is encoded
    static constexpr int inputBufferSize = 16384;
    static constexpr int outputBufferSize = 49152;
    static constexpr int halfFilterLength = 48;
    static constexpr std::uint32_t delayedRetrievalMs = 99;

    // ringEntries 0: ringSize.
    ClientToServerChan (double clientRate, double transmitRate, int codecType, int depth, int bitRate,
                        int ringEntries = 0);
    ~ClientToServerChan();

    // Audio thread: copies as many samples as fit; returns how many did.
    int push (const float* samples, int count) noexcept { return int (ring.push (samples, std::size_t (count > 0 ? count : 0))); }
    int freeSpace() const noexcept { return int (ring.write_available()); }
    int buffered() const noexcept { return int (ring.read_available()); }

    // "CTS": encodes what the ring holds (when more than the threshold) and
    // appends the packets to the list.
    void retrieve (BaseEncoder::PacketList& packets);

    // The converter's output room for k input samples.
    static int outputRoomFor (double clientRate, double transmitRate, int k);
    // The most input samples one retrieval takes at these rates.
    static int maxTakeFor (double clientRate, double transmitRate);

    bool hasConverter() const { return converter != nullptr; }
    bool converts() const { return clientRate != transmitRate; }
    const Codec& getCodec() const { return *codec; }

private:
    void encode (const float* samples, int count, BaseEncoder::PacketList& packets);

    SampleRing::Ring<float> ring;
    double clientRate;
    double transmitRate;
    std::shared_ptr<Codec> codec;
    std::unique_ptr<Resampler> converter;
    int maxTake;
    std::uint32_t lastRetrievalMs = 0;
    std::unique_ptr<std::array<float, inputBufferSize>> input;
    std::unique_ptr<std::array<float, outputBufferSize>> output;
};
}
