#pragma once

#include "BaseDecoder.h"
#include "SampleConversion.h"

#include <FLAC/stream_decoder.h>

#include <array>
#include <mutex>

namespace rkw
{
// Decoder of the FLAC frames that FlacEncoder makes: one frame per packet, no
// stream header needed (it starts at the first frame's sync code). A packet
// that does not decode yields no samples, and the next packet decodes afresh.
class FlacDecoder : public BaseDecoder
{
public:
    static constexpr int maxSamples = 288000;

    explicit FlacDecoder (int bits);
    ~FlacDecoder() override;

    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<double>& samples) override;
    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples) override;

private:
    template <typename Real>
    void decodeSamples (const std::uint8_t* packet, std::size_t bytes, std::vector<Real>& samples);

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData);
    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* clientData);
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData);

    FLAC__StreamDecoder* decoder = nullptr;
    std::mutex mutex;
    const SampleConversion::Depth* depth = nullptr;
    const std::uint8_t* packetData = nullptr;
    std::size_t packetRemaining = 0;
    bool errorFlag = false;
    int decodedCount = 0;
    // Only ever read where a frame was just copied in: not cleared, so that
    // building a decoder (every channel at every link reset) leaves its
    // megabyte untouched.
    std::array<FLAC__int32, maxSamples> sampleBuffer;
};
}
