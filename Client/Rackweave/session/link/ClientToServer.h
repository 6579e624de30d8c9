#pragma once

#include "ClientToServerChan.h"
#include "FillHistory.h"
#include "RealtimeWake.h"
#include "Sender.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <atomic>
#include <cstdint>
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

    // The channels of one link, with the Sender their packets go to.
    struct ChannelSet
    {
        std::vector<std::shared_ptr<ClientToServerChan>> channels;
        std::shared_ptr<Sender> sender;
    };

    // No channels yet; the thread starts at once.
    ClientToServer();
    ~ClientToServer() override;

    // Ends "CTS", waiting up to exitWaitMs; nothing is sent from then on.
    // Safe to call more than once.
    void stop();

    // Builds a set without any lock: rings and codecs take long enough that
    // they must never be built where the audio thread could be kept waiting.
    static std::unique_ptr<ChannelSet> buildChannels (std::shared_ptr<Sender> sender, int channelCount,
                                                      double clientRate, double transmitRate, int codecType,
                                                      int depth, int bitRate);

    // Makes fresh the set that the blocks fill from the next push on; "CTS"
    // takes it at the start of its next round and frees the set it had.
    // Lock-free and allocation-free: called by the audio thread between two
    // pushes, or by any thread while no block runs. Returns the set that an
    // earlier install offered and "CTS" never took (or null), for the caller
    // to free off the audio thread.
    std::unique_ptr<ChannelSet> install (std::unique_ptr<ChannelSet> fresh) noexcept;

    // install with a set built here, the returned set freed here. For a
    // thread that owns the pushes itself (no block may run meanwhile).
    void rebuild (std::shared_ptr<Sender> sender, int channelCount, double clientRate, double transmitRate,
                  int codecType, int depth, int bitRate);

    // Audio thread: block channel i feeds channel i. Never allocates or
    // blocks; wakes "CTS" only once a channel holds more than it encodes at
    // once, so a small block costs no system call. False when some channel's
    // ring had no room at all.
    bool push (const float* const* block, int blockChannels, int numSamples) noexcept;
    bool push (const juce::AudioBuffer<float>& block) noexcept
    {
        return push (block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples());
    }

    // One round of "CTS": takes a newly installed set, then retrieves every
    // channel and queues its packets.
    void processChannels();

    // The set the blocks fill (audio thread, or while no block runs).
    int getNumChannels() const noexcept { return int (blockSet.load (std::memory_order_acquire)->channels.size()); }
    FillHistory& getServerQueueHistory() noexcept { return serverQueue; }

    // Rounds that found a newly installed set.
    std::uint64_t getSetsTaken() const noexcept { return setsTaken.load(); }

private:
    void run() override;

    std::atomic<ChannelSet*> blockSet { nullptr };   // what push fills
    std::atomic<ChannelSet*> offered { nullptr };    // installed, not yet taken by "CTS"
    std::unique_ptr<ChannelSet> roundSet;            // "CTS" only
    std::atomic<std::uint64_t> setsTaken { 0 };
    RealtimeWake wake;   // the audio thread signals it once there is work
    FillHistory serverQueue;
    BaseEncoder::PacketList packets;
};
}
