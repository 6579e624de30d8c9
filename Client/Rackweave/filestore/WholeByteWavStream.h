#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace rkw
{
// A file's bytes as JUCE's WAV reader can read them. A plain PCM WAV file
// may give bits per sample that are not whole bytes (12, 20) and store each
// sample in the top bits of whole bytes (its block size says how many);
// JUCE's reader would take the odd depth for the frame size and misread
// every sample. Such a file is shown with its container's depth instead, so
// its samples read exactly, as container values with the low bits zero.
// Any other file reads as it is.
class WholeByteWavStream : public juce::InputStream
{
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return input->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return input->setPosition (newPosition); }

private:
    WholeByteWavStream (std::unique_ptr<juce::InputStream> in, juce::int64 at, juce::uint16 bits);

    std::unique_ptr<juce::InputStream> input;
    // Where the bits per sample are, and the container's depth shown there.
    juce::int64 patchAt;
    unsigned char patch[2];
};
}
