#pragma once

#include "Codec.h"
#include "FillHistory.h"
#include "PositionLevelsTable.h"
#include "SampleRing.h"

#include <zita-resampler/resampler.h>

#include <atomic>
#include <memory>
#include <vector>

namespace rkw
{
// One mono channel of the audio the server returns: decoded and converted to
// the host rate on the "Session" thread, appended to the play-out ring, and
// played out on the audio thread. Between the samples the ring carries meter
// and level records, so that each reading takes effect when the audio that it
// belongs to is heard.
//
// Ring entries (doubles): a value below 10000 is one sample; 10000 + equipment
// id is followed by index and value; 20000 + position by left level, right
// level, left clip, right clip and the analog flag.
class ServerToClientChan
{
public:
    // The ring's size unless the builder gives one.
    static constexpr int ringSize = 500000;
    static constexpr int minimumEntries = 5;   // fewer than this plays silence
    static constexpr int halfFilterLength = 48;
    static constexpr double meterBase = 10000.0;
    static constexpr double levelsBase = 20000.0;
    static constexpr double maxSampleMagnitude = 9999.0;
    // The largest equipment id or position a record can carry: a larger one
    // (or a negative one) would read back as a record of the other kind or
    // as a sample.
    static constexpr int maxRecordId = int (levelsBase - meterBase) - 1;

    // Receives the meter readings as their audio is played out. Called on
    // the audio thread: must not allocate or block.
    class IndicatorSink
    {
    public:
        virtual ~IndicatorSink() = default;
        virtual void setIndicatorValue (int equipId, int index, double value) noexcept = 0;
    };

    // ringEntries 0: ringSize.
    ServerToClientChan (double clientRate, double transmitRate, int codecType, int depth, int bitRate,
                        int ringEntries = 0);
    ~ServerToClientChan();

    // "Session" thread: decodes one packet and converts it to the host rate.
    // The result stays valid until the next call.
    const std::vector<float>& decodePacket (const std::uint8_t* packet, std::size_t bytes);
    // decodePacket, then pushSamples. The caller holds the set's lock.
    void decode (const std::uint8_t* packet, std::size_t bytes);

    // Appenders; each needs the set's lock (one writer at a time). Samples
    // first go to the drops the owner asked for (addDropCount); what does
    // not fit is dropped.
    void pushSamples (const float* samples, int count) noexcept;
    // A record is appended whole or, without room or with an id outside
    // 0..maxRecordId, not at all.
    bool pushLevels (int position, float leftLevel, float rightLevel, bool clipLeft, bool clipRight, bool hasAnalog) noexcept;
    bool pushMeter (int equipId, int index, double value) noexcept;

    // Audio thread, the ring's only reader: fills count output samples,
    // applying the records met on the way. True when it had to play silence.
    // The silence stands for the samples due then, whenever they arrive: the
    // reader skips as many at the ring's head before it plays again, so the
    // link's delay stays constant however an append interleaves with it.
    bool playout (float* out, int count, PositionLevelsTable& levels, IndicatorSink* sink) noexcept;
    // Reader side: empties the ring and forgets the silence owed, as the
    // stream starts again.
    void drain() noexcept;

    // Samples still to be thrown away: the silence played and not yet
    // skipped, and the drops asked for and not yet made.
    int getDropCount() const noexcept { return silenceOwed.load (std::memory_order_relaxed) + dropCount.load(); }
    // Throws away the next samples appended, whenever the reader plays: a
    // balancing or re-centring of the two ends' buffers asks for these.
    void addDropCount (int samples) noexcept { dropCount.fetch_add (samples); }
    int entries() const noexcept { return int (ring.read_available()); }
    FillHistory& getFillHistory() noexcept { return fill; }
    const Codec& getCodec() const { return *codec; }
    bool hasConverter() const { return converter != nullptr; }

    static int outputRoomFor (double clientRate, double transmitRate, int k);

private:
    // Reader side: pops the record whose marker v is at the head and applies it.
    std::size_t applyRecord (double v, PositionLevelsTable& levels, IndicatorSink* sink) noexcept;
    // Reader side: skips owed samples at the head (applying records met on
    // the way) until none is owed or the ring is empty.
    void skipOwed (int& owed, std::size_t& available, PositionLevelsTable& levels, IndicatorSink* sink) noexcept;

    SampleRing::Ring<double> ring;
    // Written by the reader alone; atomic only for the readings of others.
    std::atomic<int> silenceOwed { 0 };
    std::atomic<int> dropCount { 0 };
    std::shared_ptr<Codec> codec;
    double clientRate;
    double transmitRate;
    std::unique_ptr<Resampler> converter;
    FillHistory fill;
    std::vector<float> decoded;
    std::vector<float> converted;
};
}
