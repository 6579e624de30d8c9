/*
 * Opens a file for reading and, if it is a plain PCM WAV whose depth is not whole bytes, shows the
 * reader the depth of the sample container instead. open scans the chunks for the format and
 * rewinds, and read then swaps the two depth bytes as they pass. The file itself and its sample
 * data stay unchanged.
 */
#include "WholeByteWavStream.h"

#include <cstring>

namespace rkw
{
namespace
{
// Where a plain PCM format's bits per sample lie, and the depth of its
// container, when the bits are not whole bytes; at < 0 otherwise.
struct NarrowPcm
{
    juce::int64 at = -1;
    juce::uint16 containerBits = 0;
};

NarrowPcm findNarrowPcm (juce::InputStream& in)
{
    char riff[4], wave[4];
    if (in.read (riff, 4) != 4 || std::memcmp (riff, "RIFF", 4) != 0)
        return {};
    in.readInt();
    if (in.read (wave, 4) != 4 || std::memcmp (wave, "WAVE", 4) != 0)
        return {};
    const auto total = in.getTotalLength();
    while (in.getPosition() + 8 <= total)
    {
        char id[4];
        if (in.read (id, 4) != 4)
            return {};
        // Read as unsigned, so a size of 2 GiB or more does not turn negative and move the scan
        // backwards.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto start = in.getPosition();
        if (std::memcmp (id, "fmt ", 4) == 0)
        {
            if (size < 16)
                return {};
            const auto format = (juce::uint16) in.readShort();
            const auto channels = (juce::uint16) in.readShort();
            in.readInt();
            in.readInt();
            const auto blockAlign = (juce::uint16) in.readShort();
            const auto bits = (juce::uint16) in.readShort();
            // For 20-bit stereo this is 3 bytes, so a block align of 6 matches and 24 is reported;
            // with a block align of 8 the file is left as it is.
            const int containerBytes = (bits + 7) / 8;
            if (format != 1 || channels == 0 || bits % 8 == 0 || bits > 32
                || blockAlign != channels * containerBytes)
                return {};
            // The depth follows 14 bytes of other fields: 2 + 2 + 4 + 4 + 2.
            return { start + 14, (juce::uint16) (containerBytes * 8) };
        }
        // Chunks are padded to even sizes.
        if (! in.setPosition (start + size + (size & 1)))
            return {};
    }
    return {};
}
}

std::unique_ptr<juce::InputStream> WholeByteWavStream::open (const juce::File& file)
{
    auto in = std::make_unique<juce::FileInputStream> (file);
    if (in->failedToOpen())
        return nullptr;
    const auto narrow = findNarrowPcm (*in);
    in->setPosition (0);
    if (narrow.at < 0)
        return in;
    return std::unique_ptr<juce::InputStream> (new WholeByteWavStream (std::move (in), narrow.at, narrow.containerBits));
}

WholeByteWavStream::WholeByteWavStream (std::unique_ptr<juce::InputStream> in, juce::int64 at, juce::uint16 bits)
    : input (std::move (in)), patchAt (at)
{
    patch[0] = (unsigned char) (bits & 0xff);
    patch[1] = (unsigned char) (bits >> 8);
}

// Each patch byte is placed by its own file position, so a read may end between the two. With
// patchAt 34, a read of 35 bytes from 0 patches its last byte, and the next read patches its
// first.
int WholeByteWavStream::read (void* destBuffer, int maxBytesToRead)
{
    // Taken before reading, which moves the position.
    const auto from = input->getPosition();
    const int got = input->read (destBuffer, maxBytesToRead);
    for (int i = 0; i < 2; ++i)
    {
        const auto offset = patchAt + i - from;
        if (offset >= 0 && offset < got)
            static_cast<unsigned char*> (destBuffer)[offset] = patch[i];
    }
    return got;
}
}
