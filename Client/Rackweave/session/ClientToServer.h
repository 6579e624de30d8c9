#pragma once

#include "ClientToServerChan.h"
#include "FillHistory.h"
#include "RealtimeWake.h"
#include "Sender.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace rkw
{
// The host's input on its way to the rack server: one channel per sent
// channel, filled by the audio thread and drained by the thread "CTS", which
// converts, encodes and queues one AUDIO envelope per packet on the Sender.
// Also keeps the history of the server's queue that QUEUE_SIZE reports.
class ClientToServer : public juce::Thread
{
public:
    static constexpr int exitWaitMs = 20000;

    // No channels yet; the thread starts at once.
    ClientToServer();
    ~ClientToServer() override;

    // Replaces every channel. Must not overlap a push (the session holds its
    // audio lock around it).
    void rebuild (std::shared_ptr<Sender> sender, int channelCount, double clientRate, double transmitRate,
                  int codecType, int depth, int bitRate);

    // A channel set built without any lock, for install. Building rings and
    // codecs takes long enough that it must not happen under a lock the
    // audio thread waits for.
    using ChannelSet = std::vector<std::shared_ptr<ClientToServerChan>>;
    static ChannelSet buildChannels (int channelCount, double clientRate, double transmitRate, int codecType,
                                     int depth, int bitRate);
    // Swaps a prepared set in; the previous channels come back in fresh, for
    // the caller to free outside its locks. Must not overlap a push.
    void install (std::shared_ptr<Sender> sender, ChannelSet& fresh);

    // Audio thread: block channel i feeds channel i. Never allocates or
    // blocks. False when some channel's ring had no room at all.
    bool push (const float* const* block, int blockChannels, int numSamples) noexcept;
    bool push (const juce::AudioBuffer<float>& block) noexcept
    {
        return push (block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples());
    }

    // One round of "CTS": retrieve every channel and queue its packets.
    void processChannels();

    // Ends "CTS", waiting up to exitWaitMs; nothing is sent from then on.
    // Safe to call more than once.
    void stop();

    int getNumChannels() const noexcept { return int (channels.size()); }
    FillHistory& getServerQueueHistory() noexcept { return serverQueue; }

private:
    void run() override;

    std::vector<std::shared_ptr<ClientToServerChan>> channels;
    std::mutex setLock;
    std::shared_ptr<Sender> sender;
    RealtimeWake wake;   // the audio thread signals it on every block
    FillHistory serverQueue;
    BaseEncoder::PacketList packets;
};
}
