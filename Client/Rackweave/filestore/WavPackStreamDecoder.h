#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace rkw
{
// Turns a WavPack block stream, cut at arbitrary points, into a WAV or AIFF
// file chosen by the target's extension. The audio goes to a temporary file
// beside the target; finishOutput decides whether it replaces the target.
// Stream faults are std::runtime_error with texts that name this class.
class WavPackStreamDecoder
{
public:
    WavPackStreamDecoder (const juce::File& target, juce::int64 timeReference, juce::int64 totalSamples);
    ~WavPackStreamDecoder();

    WavPackStreamDecoder (const WavPackStreamDecoder&) = delete;
    WavPackStreamDecoder& operator= (const WavPackStreamDecoder&) = delete;

    // Appends the bytes of one data message and decodes every complete block
    // group now buffered.
    void push (const void* data, int numBytes);

    juce::int64 getTotalSamples() const { return totalSamples; }
    juce::int64 getSamplesWritten() const { return samplesWritten; }

    static constexpr int headerBytes = 32;
    // libwavpack's own limits on a block's size field.
    static constexpr std::uint32_t minBlockSize = 24;
    static constexpr std::uint32_t maxBlockSize = 16u * 1024 * 1024;
    // A group (one multichannel frame) larger than this is not a stream we
    // produce or accept; it bounds what a broken peer can make us buffer.
    static constexpr juce::int64 maxGroupBytes = 32ll * 1024 * 1024;
    // Bounds the unpack buffer (frames x channels 32-bit values) of one group.
    static constexpr juce::int64 maxGroupValues = 16ll * 1024 * 1024;
    // The highest rate written, and the most bytes per second a file header
    // holds (32 bits, signed in JUCE's WAV writer).
    static constexpr int maxSampleRate = 768000;
    static constexpr juce::int64 maxBytesPerSecond = 0x7fffffff;

    static const char* const invalidStreamText;
    // The longest file name (in UTF-8 bytes) a local folder takes.
    static constexpr int maxFileNameBytes = 255;
    // The hidden file beside target the audio is written to first:
    // ".<name>_temp<8 hex digits><extension>", the name shortened (by whole
    // characters) so that any name that fits fits with it.
    static juce::File temporaryFileFor (const juce::File& target);

protected:
    // Closes the writer. With keep, the temporary file is renamed over the
    // target; otherwise it is deleted and the target stays as it was.
    // Returns true when the target now holds the decoded audio.
    bool finishOutput (bool keep);
    bool hasOutput() const { return writer != nullptr; }
    // True once the stream has been found malformed: what was decoded before
    // is a truncated file, whatever length the server announced.
    bool hasFailed() const { return streamFailed; }

    juce::File target;

private:
    void decodeBlocks (const char* bytes, juce::int64 size);
    void openOutput();
    void writeInterleaved (int frames);
    int containerBits() const;
    void appendPending (const char* data, int numBytes);
    void dropPendingFront (juce::int64 count);
    [[noreturn]] void failStream();

    juce::HeapBlock<char> pendingBytes;
    juce::int64 pendingSize = 0;
    juce::int64 pendingCapacity = 0;

    int sampleRate = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::int64 timeReference = 0;
    juce::int64 totalSamples = 0;
    juce::int64 samplesWritten = 0;
    bool streamFailed = false;

    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::TemporaryFile> tempFile;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // Reused between groups: interleaved unpack buffer and per-channel views.
    std::vector<std::int32_t> unpacked;
    std::vector<std::int32_t> planarInts;
    std::vector<float> planarFloats;
    std::vector<const int*> intChannels;
    std::vector<const float*> floatChannels;
};
}
