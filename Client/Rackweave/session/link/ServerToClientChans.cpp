/*
 * Keeps the session's channel set and decides what happens under its lock. A packet is looked up
 * under the lock, decoded without it, and its samples are appended under it again; level and meter
 * records and local input are appended under it too. Play-out and drain walk the same vector
 * without locking, so they rely on the caller never swapping the set meanwhile. Construction, and
 * in rebuild also destruction, of channels stays outside the lock.
 */
#include "ServerToClientChans.h"

#include <algorithm>

namespace rkw
{
void ServerToClientChans::rebuild (int channelCount, double clientRate, double transmitRate, int codecType, int depth,
                                   int bitRate)
{
    // Built before the lock is taken: a codec's construction is not for
    // under a lock that the audio thread may want.
    std::vector<std::shared_ptr<ServerToClientChan>> fresh;
    for (int i = 0; i < channelCount; ++i)
        fresh.push_back (std::make_shared<ServerToClientChan> (clientRate, transmitRate, codecType, depth, bitRate));

    std::lock_guard<std::mutex> g (lock);
    // The old channels land in fresh, which was declared before the guard and so is destroyed
    // after it: their codecs are freed once the lock is released.
    channels.swap (fresh);
}

void ServerToClientChans::install (ChannelSet& fresh)
{
    std::lock_guard<std::mutex> g (lock);
    channels.swap (fresh);
}

ServerToClientChan* ServerToClientChans::getChannel (int index) const noexcept
{
    // Takes no lock, and the raw pointer stays good only while the set is not swapped.
    return index >= 0 && index < int (channels.size()) ? channels[std::size_t (index)].get() : nullptr;
}

bool ServerToClientChans::decode (int channel, const std::uint8_t* packet, std::size_t bytes)
{
    // A shared owner, so that a rebuild or install during the decoding cannot free the channel;
    // the samples then go to the replaced channel's ring.
    std::shared_ptr<ServerToClientChan> chan;
    {
        std::lock_guard<std::mutex> g (lock);
        if (channel < 0 || channel >= int (channels.size()))
            return false;
        chan = channels[std::size_t (channel)];
    }

    // The decoder and converter belong to this thread alone.
    const auto& samples = chan->decodePacket (packet, bytes);
    if (! samples.empty())
    {
        std::lock_guard<std::mutex> g (lock);
        chan->pushSamples (samples.data(), int (samples.size()));
    }
    // True means that the channel exists, even when the packet yielded no samples.
    return true;
}

bool ServerToClientChans::pushLevels (int position, float leftLevel, float rightLevel, bool clipLeft, bool clipRight,
                                      bool hasAnalog)
{
    std::lock_guard<std::mutex> g (lock);
    return ! channels.empty() && channels.front()->pushLevels (position, leftLevel, rightLevel, clipLeft, clipRight, hasAnalog);
}

bool ServerToClientChans::pushMeter (int equipId, int index, double value)
{
    std::lock_guard<std::mutex> g (lock);
    return ! channels.empty() && channels.front()->pushMeter (equipId, index, value);
}

void ServerToClientChans::pushInput (const float* const* block, int inputChannels, int outputChannels, int numSamples)
{
    if (inputChannels <= 0 || numSamples <= 0)
        return;
    std::lock_guard<std::mutex> g (lock);
    pushInputLocked (block, inputChannels, outputChannels, numSamples);
}

void ServerToClientChans::pushInputLocked (const float* const* block, int inputChannels, int outputChannels,
                                           int numSamples) noexcept
{
    if (inputChannels <= 0 || numSamples <= 0)
        return;
    // Channels from outputChannels upward receive nothing. With one input and two outputs, both
    // channels get block[0].
    const int n = std::min (outputChannels, int (channels.size()));
    for (int i = 0; i < n; ++i)
        channels[std::size_t (i)]->pushSamples (block[std::min (i, inputChannels - 1)], numSamples);
}

bool ServerToClientChans::playout (int channel, float* out, int count, PositionLevelsTable& levels,
                                   ServerToClientChan::IndicatorSink* sink) noexcept
{
    if (auto* chan = getChannel (channel))
        return chan->playout (out, count, levels, sink);
    std::fill (out, out + std::max (0, count), 0.0f);
    // False because a missing channel is not a ring that ran dry.
    return false;
}

void ServerToClientChans::drain() noexcept
{
    for (auto& chan : channels)
        chan->drain();
}

std::vector<double> ServerToClientChans::getQueueLevels()
{
    // Allocated before the lock: the audio thread takes it for its local
    // play-out and must never wait on an allocation.
    std::vector<double> levels;
    levels.reserve (16); // the most channels a connection carries
    std::lock_guard<std::mutex> g (lock);
    for (auto& chan : channels)
        levels.push_back (chan->getFillHistory().latest());
    return levels;
}
}
