#pragma once

#include <cstdint>

typedef struct WavpackContext WavpackContext;

namespace rkw
{
// A lossless WavPack encoder context that hands every finished block to a
// block-output callback (one call per block). Samples are interleaved 32-bit
// values: integers right-justified in their whole-byte container (so 20-bit
// audio is given as 24-bit values), or the bits of floats at full scale 1.0.
class WavPackEncoder
{
public:
    using BlockOutput = int (*) (void* id, void* data, std::int32_t byteCount);

    WavPackEncoder (BlockOutput output, void* id);
    ~WavPackEncoder();

    WavPackEncoder (const WavPackEncoder&) = delete;
    WavPackEncoder& operator= (const WavPackEncoder&) = delete;

    // False when the library could not create a context.
    bool isOpen() const { return context != nullptr; }

    // Default lossless mode and block size, total length unknown. Bytes per
    // sample are the whole bytes that hold bitsPerSample bits. False when the
    // library refuses the format.
    bool configure (int numChannels, int sampleRate, int bitsPerSample, bool isFloat);

    bool pack (std::int32_t* interleaved, std::uint32_t frames);
    bool flush();
    // Flushes nothing; frees the context. Safe to call twice.
    void close();

    static int bytesPerSampleFor (int bitsPerSample) { return (bitsPerSample + 7) / 8; }

private:
    WavpackContext* context = nullptr;
    bool configured = false;
};
}
