#include "ServerToClientChan.h"
#include "SampleRing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace rkw
{
ServerToClientChan::ServerToClientChan (double client, double transmit, int codecType, int depth, int bitRate,
                                        int ringEntries)
    : ring (std::size_t (SampleRing::entries (ringEntries, ringSize))), clientRate (client), transmitRate (transmit)
{
    auto r = std::make_unique<Resampler>();
    if (client >= 1.0 && transmit >= 1.0
        && r->setup (unsigned (transmit), unsigned (client), 1, halfFilterLength) == 0)
        converter = std::move (r);

    juce::Logger::writeToLog (" S->C, client: " + juce::String (client) + ", transmit: " + juce::String (transmit));
    codec = std::make_shared<Codec> (transmit, codecType, depth, bitRate, Codec::Use::decoding);

    if (converter != nullptr)
    {
        const int h = converter->inpsize() / 2;
        if (h > 0)
        {
            juce::Logger::writeToLog (" server->client conv prebuffer: " + juce::String (h - 1));
            converter->inp_count = unsigned (h - 1);
            converter->inp_data = nullptr;
            converter->out_count = unsigned (h);
            converter->out_data = nullptr;
            converter->process();
        }
    }
}

int ServerToClientChan::outputRoomFor (double client, double transmit, int k)
{
    // Two samples beyond the exact ratio: with no more room than that the
    // converter stops before it has read the packet's last samples, and they
    // would be lost.
    return int (std::ceil (client / transmit * k) + 2);
}

const std::vector<float>& ServerToClientChan::decodePacket (const std::uint8_t* packet, std::size_t bytes)
{
    if (clientRate == transmitRate)
    {
        codec->decode (packet, bytes, converted);
        return converted;
    }

    converted.clear();
    codec->decode (packet, bytes, decoded);
    const int k = int (decoded.size());
    if (k >= 1 && converter != nullptr)
    {
        const int room = outputRoomFor (clientRate, transmitRate, k);
        converted.resize (std::size_t (room));
        converter->inp_count = unsigned (k);
        converter->inp_data = decoded.data();
        converter->out_count = unsigned (room);
        converter->out_data = converted.data();
        converter->process();
        converted.resize (std::size_t (room - int (converter->out_count)));
    }
    return converted;
}

void ServerToClientChan::decode (const std::uint8_t* packet, std::size_t bytes)
{
    const auto& samples = decodePacket (packet, bytes);
    if (! samples.empty())
        pushSamples (samples.data(), int (samples.size()));
}

void ServerToClientChan::pushSamples (const float* samples, int count) noexcept
{
    // Appended in pieces; a value that could pass for a record marker (a
    // wild host sample, a NaN) must never reach the ring as one.
    constexpr int piece = 256;
    double staging[piece];
    while (count > 0)
    {
        const int n = std::min (piece, count);
        for (int i = 0; i < n; ++i)
        {
            const double x = samples[i];
            if (x > -meterBase && x < meterBase)
                staging[i] = x;
            else
                staging[i] = std::isfinite (x) ? std::copysign (maxSampleMagnitude, x) : 0.0;
        }
        samples += n;
        count -= n;
        // A drop the owner asked for is made before the piece goes in. The
        // silence of a short play-out is not repaid here: the reader skips
        // it, since only the reader knows which samples it stood for.
        int take = 0;
        for (int owed = dropCount.load(); owed > 0;)
        {
            take = std::min (owed, n);
            if (dropCount.compare_exchange_weak (owed, owed - take))
                break;
            take = 0;
        }
        if (take < n && ring.push (staging + take, std::size_t (n - take)) < std::size_t (n - take))
            break;
    }
}

bool ServerToClientChan::pushLevels (int position, float leftLevel, float rightLevel, bool clipLeft, bool clipRight,
                                     bool hasAnalog) noexcept
{
    if (position < 0 || position > maxRecordId)
        return false;
    const double record[] = { levelsBase + position, leftLevel, rightLevel,
                              clipLeft ? 1.0 : 0.0, clipRight ? 1.0 : 0.0, hasAnalog ? 1.0 : 0.0 };
    if (ring.write_available() < std::size(record))
        return false;
    ring.push (record, std::size (record));
    return true;
}

bool ServerToClientChan::pushMeter (int equipId, int index, double value) noexcept
{
    if (equipId < 0 || equipId > maxRecordId)
        return false;
    const double record[] = { meterBase + equipId, double (index), value };
    if (ring.write_available() < std::size (record))
        return false;
    ring.push (record, std::size (record));
    return true;
}

std::size_t ServerToClientChan::applyRecord (double v, PositionLevelsTable& levels, IndicatorSink* sink) noexcept
{
    if (v < levelsBase)
    {
        double record[3];
        ring.pop (record, 3);
        if (sink != nullptr)
            sink->setIndicatorValue (int (v) - int (meterBase), int (record[1]), record[2]);
        return 3;
    }
    double record[6];
    ring.pop (record, 6);
    levels.set (int (v) - int (levelsBase),
                { float (record[1]), float (record[2]), record[3] != 0.0, record[4] != 0.0, record[5] != 0.0 });
    return 6;
}

void ServerToClientChan::skipOwed (int& owed, std::size_t& available, PositionLevelsTable& levels,
                                   IndicatorSink* sink) noexcept
{
    // Records are published whole, so a marker brings its whole record.
    while (owed > 0 && available > 0)
    {
        const double v = ring.front();
        if (v < meterBase)
        {
            ring.pop();
            --available;
            --owed;
        }
        else
        {
            available -= applyRecord (v, levels, sink);
        }
    }
}

bool ServerToClientChan::playout (float* out, int count, PositionLevelsTable& levels, IndicatorSink* sink) noexcept
{
    int owed = silenceOwed.load (std::memory_order_relaxed);
    auto available = ring.read_available();
    skipOwed (owed, available, levels, sink);
    fill.add (double (float (double (available) * 1000.0 / clientRate)));

    while (count > 0)
    {
        if (available < std::size_t (minimumEntries))
        {
            // The writer may have appended since the last look; what it did
            // belongs to the silence still owed first.
            available = ring.read_available();
            skipOwed (owed, available, levels, sink);
            if (available < std::size_t (minimumEntries))
            {
                // The few entries left are the head of what this silence
                // stands for: they are skipped with it.
                std::fill (out, out + count, 0.0f);
                silenceOwed.store (owed + count, std::memory_order_relaxed);
                return true;
            }
        }

        const double v = ring.front();
        if (v < meterBase)
        {
            *out++ = float (v);
            ring.pop();
            --available;
            --count;
        }
        else
        {
            available -= applyRecord (v, levels, sink);
        }
    }
    silenceOwed.store (owed, std::memory_order_relaxed);
    return false;
}

ServerToClientChan::~ServerToClientChan()
{
    SampleRing::discardAll (ring);
}

void ServerToClientChan::drain() noexcept
{
    ring.consume_all ([] (double) {});
    silenceOwed.store (0, std::memory_order_relaxed);
}
}
