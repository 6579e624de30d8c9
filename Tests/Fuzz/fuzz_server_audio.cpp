// libFuzzer harness for the server's returned audio: one channel's FLAC or
// Opus packets, converted to the host rate and played out. Byte 0 picks the
// link format (the "format" setting 1 to 11), byte 1 the host rate; then
// records (FuzzRecords): tag even decodes the bytes as one packet, tag odd
// plays out as many samples as the record's first two bytes say.
#include "FuzzEnvironment.h"
#include "FuzzRecords.h"
#include "ServerToClientChan.h"
#include "StreamFormat.h"

#include <cmath>
#include <limits>

using rkw::fuzz::FuzzEnvironment;
using rkw::fuzz::FuzzRecords;

namespace
{
constexpr double hostRates[] = { 48000.0, 44100.0, 96000.0, 88200.0, 32000.0, 192000.0, 22050.0, 8000.0 };
// The most samples one packet can decode to: a FLAC frame's largest block.
constexpr int maxPacketSamples = 65535;
// A ring far smaller than the built-in one: an input then reaches a full ring
// within a few packets, and the harness does not pay for megabytes of pages
// per input.
constexpr int ringEntries = 1 << 15;

class NoIndicators : public rkw::ServerToClientChan::IndicatorSink
{
    void setIndicatorValue (int, int, double) noexcept override {}
};
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzRecords input (data, size);
    const auto format = rkw::StreamFormat::fromSetting (input.byte() % 11 + 1);
    const double hostRate = hostRates[input.byte() % std::size (hostRates)];

    FuzzEnvironment::keepConverterTables (format.sampleRate, hostRate, rkw::ServerToClientChan::halfFilterLength);
    rkw::ServerToClientChan chan (hostRate, format.sampleRate, int (format.codecType), int (format.bitDepth),
                                  int (format.bitRate), ringEntries);
    rkw::PositionLevelsTable levels;
    NoIndicators sink;
    // Written by each play-out in full before it is read.
    static std::vector<float> out (1 << 16);
    const int room = rkw::ServerToClientChan::outputRoomFor (hostRate, format.sampleRate, maxPacketSamples);

    FuzzRecords::Record record;
    while (input.next (record))
    {
        if (record.tag % 2 == 0)
        {
            const auto& samples = chan.decodePacket (record.data, record.size);
            FuzzEnvironment::require (int (samples.size()) <= room, "a packet converts to no more than its room");
            FuzzEnvironment::require (FuzzEnvironment::allFiniteWithin (samples.data(), samples.size(),
                                                                        std::numeric_limits<float>::max()),
                                      "decoded samples are finite");
            chan.pushSamples (samples.data(), int (samples.size()));
        }
        else
        {
            const int count = record.size >= 2 ? (record.data[0] | (record.data[1] << 8)) : 512;
            chan.playout (out.data(), count, levels, &sink);
            FuzzEnvironment::require (FuzzEnvironment::allFiniteWithin (out.data(), std::size_t (count),
                                                                        float (rkw::ServerToClientChan::maxSampleMagnitude)),
                                      "played-out samples are finite and in range");
        }
    }
    FuzzEnvironment::silenceLog();
    return 0;
}
