#pragma once

namespace rkw
{
// The format of the audio link: transmit rate, codec (0 lossless FLAC,
// 1 compressed Opus), bits per sample and bit rate. The lossless formats carry
// the bit rate 512001, one more than the highest Opus rate.
struct StreamFormat
{
    double sampleRate = 48000.0;
    unsigned codecType = 0;
    unsigned bitDepth = 24;
    unsigned bitRate = 512001;

    static constexpr unsigned flac = 0;
    static constexpr unsigned opus = 1;
    static constexpr unsigned losslessBitRate = 512001;

    // The format a value of the "format" setting selects (1 to 11); any other
    // value gives the default, lossless 48 kHz 24-bit.
    static StreamFormat fromSetting (int formatSetting);

    bool operator== (const StreamFormat& other) const;
    bool operator!= (const StreamFormat& other) const { return ! (*this == other); }
};
}
