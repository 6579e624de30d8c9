#pragma once

#include "ServerToClientChan.h"

#include <memory>
#include <mutex>
#include <vector>

namespace rkw
{
// The set of server-to-client channels. Every append to a ring holds the
// set's lock; the audio thread plays the rings out without it, as their only
// reader. Decoding and rate conversion run outside the lock, so the audio
// thread's local play-out never waits for a codec.
class ServerToClientChans
{
public:
    ServerToClientChans() = default;

    // Replaces every channel; must not overlap a play-out (the session holds
    // its audio lock).
    void rebuild (int channelCount, double clientRate, double transmitRate, int codecType, int depth, int bitRate);

    // Swaps channels built beforehand in (without any lock held); the
    // previous ones come back in fresh for the caller to free outside its
    // locks. Must not overlap a play-out.
    using ChannelSet = std::vector<std::shared_ptr<ServerToClientChan>>;
    void install (ChannelSet& fresh);
    // install, by a caller that already holds getLock() (the audio thread,
    // which only ever tries the lock).
    void installLocked (ChannelSet& fresh) noexcept { channels.swap (fresh); }

    // "Session" thread: decodes one AUDIO packet into its channel. False for
    // a channel that does not exist.
    bool decode (int channel, const std::uint8_t* packet, std::size_t bytes);

    // Records for channel 0's ring; false without channel 0 or room.
    bool pushLevels (int position, float leftLevel, float rightLevel, bool clipLeft, bool clipRight, bool hasAnalog);
    bool pushMeter (int equipId, int index, double value);

    // Local play-out: channel i gets block channel i below inputChannels,
    // later channels below outputChannels get the block's last channel.
    void pushInput (const float* const* block, int inputChannels, int outputChannels, int numSamples);
    // pushInput by a caller that holds getLock().
    void pushInputLocked (const float* const* block, int inputChannels, int outputChannels, int numSamples) noexcept;

    // Audio thread. A channel that does not exist plays silence.
    bool playout (int channel, float* out, int count, PositionLevelsTable& levels,
                  ServerToClientChan::IndicatorSink* sink) noexcept;
    void drain() noexcept;

    // The latest fill in ms of every channel, in channel order.
    std::vector<double> getQueueLevels();

    int getNumChannels() const noexcept { return int (channels.size()); }
    // For the owner's appends under getLock() (balancing zeros, for instance).
    ServerToClientChan* getChannel (int index) const noexcept;
    std::mutex& getLock() noexcept { return lock; }

private:
    std::vector<std::shared_ptr<ServerToClientChan>> channels;
    std::mutex lock;
};
}
