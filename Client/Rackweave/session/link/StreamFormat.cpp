#include "StreamFormat.h"

#include <iterator>

namespace rkw
{
namespace
{
struct FormatRow
{
    int setting;
    StreamFormat format;
};

// The "format" setting's choices, as the connection tab labels them.
constexpr FormatRow formatTable[] = {
    { 1,  { 44100.0, 0, 24, 512001 } },   // "Lossless, 44.1kHz, 24bit"
    { 2,  { 48000.0, 0, 24, 512001 } },   // "Lossless, 48kHz, 24bit"
    { 3,  { 88200.0, 0, 24, 512001 } },   // "Lossless, 88.2kHz, 24bit"
    { 4,  { 96000.0, 0, 24, 512001 } },   // "Lossless, 96kHz, 24bit"
    { 5,  { 44100.0, 0, 16, 512001 } },   // "Lossless, 44.1kHz, 16bit"
    { 6,  { 48000.0, 0, 16, 512001 } },   // "Lossless, 48kHz, 16bit"
    { 7,  { 88200.0, 0, 16, 512001 } },   // "Lossless, 88.2kHz, 16bit"
    { 8,  { 96000.0, 0, 16, 512001 } },   // "Lossless, 96kHz, 16bit"
    { 9,  { 48000.0, 1, 24, 512000 } },   // "Compressed, 48kHz, 512kBit"
    { 10, { 48000.0, 1, 24, 256000 } },   // "Compressed, 48kHz, 256kBit"
    { 11, { 48000.0, 1, 24, 128000 } },   // "Compressed, 48kHz, 128kBit"
};
}

StreamFormat StreamFormat::fromSetting (int formatSetting)
{
    for (const auto& row : formatTable)
        if (row.setting == formatSetting)
            return row.format;
    return {};
}

bool StreamFormat::operator== (const StreamFormat& other) const
{
    return sampleRate == other.sampleRate && codecType == other.codecType
        && bitDepth == other.bitDepth && bitRate == other.bitRate;
}
}
