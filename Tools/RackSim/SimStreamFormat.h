#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace rkw::sim
{
// The stream format that SET_CODEC announces: codec type (0 FLAC, 1 Opus),
// bits per sample, Opus bit rate and transmit sample rate.
struct SimStreamFormat
{
    int type = 0;
    int depth = 24;
    int bitRate = 512001;
    double sampleRate = 48000.0;

    // Opus always travels at 48000 Hz whatever the announced rate.
    double transmitRate() const { return type == 1 ? 48000.0 : sampleRate; }

    // Empty when the format can be served, else the reason it cannot.
    std::string validate() const
    {
        if (type != 0 && type != 1)
            return "unknown codec type " + std::to_string (type);
        if (depth != 16 && depth != 24)
            return "unsupported bit depth " + std::to_string (depth);
        if (type == 1 && (bitRate < 6000 || bitRate > 512000))
            return "unsupported Opus bit rate " + std::to_string (bitRate);
        if (type == 0 && ! (sampleRate >= 8000.0 && sampleRate <= 384000.0))
            return "unsupported sample rate " + std::to_string (sampleRate);
        return {};
    }

    bool operator== (const SimStreamFormat& o) const
    {
        return type == o.type && depth == o.depth && bitRate == o.bitRate && sampleRate == o.sampleRate;
    }
    bool operator!= (const SimStreamFormat& o) const { return ! (*this == o); }
};

// Integer and float sample scales of the codec path: one power of two each
// way, so the two conversions are exact inverses of each other.
struct SampleScale
{
    static double fullScale (int bits) { return double (std::int64_t (1) << (bits - 1)); }

    static std::int32_t toInt (float x, int bits)
    {
        const double s = fullScale (bits);
        const double v = std::floor (double (x) * s + 0.5);
        if (v >= s - 1.0)
            return std::int32_t (s - 1.0);
        if (v <= -s)
            return std::int32_t (-s);
        return std::int32_t (v);
    }

    static float toFloat (std::int32_t v, int bits) { return float (double (v) / fullScale (bits)); }
};
}
