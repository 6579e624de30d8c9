#pragma once

#include "ClientToServerChan.h"
#include "FillHistory.h"
#include "RealtimeWake.h"
#include "Sender.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <atomic>
#include <chrono>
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
        double clientRate = 0.0;
        std::uint64_t sequence = 0;   // given by install, one more for each set
    };

    // When the packets of an installed set may leave: at once, or only once
    // the ARM that starts its stream is queued (armThrough).
    enum class Arming
    {
        now,
        atArm
    };

    // "CTS" rounds come at most this far apart while an armed set streams:
    // blocks arrive in bursts, so a pause reckoned from the rate alone could
    // just miss one and hold its packets back for a whole block. And this
    // far apart while there is nothing to send.
    static constexpr int streamingPauseUs = 2000;
    static constexpr int longestPauseMs = 20;
    // A channel holding this much means "CTS" has fallen far behind: only
    // then does a block wake it.
    static constexpr int lateThreshold = 16 * ClientToServerChan::retrieveThreshold;

    // No channels yet; the thread starts at once.
    ClientToServer();
    ~ClientToServer() override;

    // Ends "CTS", waiting up to exitWaitMs; nothing is sent from then on.
    // Safe to call more than once.
    void stop();

    // Builds a set without any lock: rings and codecs take long enough that
    // they must never be built where the audio thread could be kept waiting.
    // ringEntries 0: the channels' own ring size.
    static std::unique_ptr<ChannelSet> buildChannels (std::shared_ptr<Sender> sender, int channelCount,
                                                      double clientRate, double transmitRate, int codecType,
                                                      int depth, int bitRate, int ringEntries = 0);

    // Makes fresh the set that the blocks fill from the next push on; "CTS"
    // takes it at the start of its next round and frees the set it had.
    // Lock-free and allocation-free: called by the audio thread between two
    // pushes, or by any thread while no block runs. Returns the set that an
    // earlier install offered and "CTS" never took (or null), for the caller
    // to free off the audio thread.
    std::unique_ptr<ChannelSet> install (std::unique_ptr<ChannelSet> fresh, Arming arming = Arming::now) noexcept;

    // The sequence of the set the blocks fill (audio thread, or while no
    // block runs).
    std::uint64_t fillingSequence() const noexcept { return blockSet.load (std::memory_order_acquire)->sequence; }

    // Before the ARM that starts the stream of the set with this sequence is
    // queued: waits, at most timeoutMs, until "CTS" has let go of every
    // older set, so that none of their packets can follow the ARM. False
    // when it had not (or "CTS" has ended).
    bool releaseOlderSets (std::uint64_t sequence, int timeoutMs);
    // Once that ARM is queued: the packets of the set with this sequence
    // (and of any older one) may leave.
    void armThrough (std::uint64_t sequence) noexcept;

    // install with a set built here, the returned set freed here. For a
    // thread that owns the pushes itself (no block may run meanwhile).
    void rebuild (std::shared_ptr<Sender> sender, int channelCount, double clientRate, double transmitRate,
                  int codecType, int depth, int bitRate);

    // Audio thread: block channel i feeds channel i. Never allocates or
    // blocks. "CTS" paces itself by how fast the rings fill, so a block
    // makes no system call; it wakes "CTS" only when a ring of an armed set
    // holds lateThreshold or is full. False when some channel's ring had no
    // room at all.
    bool push (const float* const* block, int blockChannels, int numSamples) noexcept;
    bool push (const juce::AudioBuffer<float>& block) noexcept
    {
        return push (block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples());
    }

    // One round of "CTS": takes a newly installed set, then, once its
    // stream is armed, retrieves every channel and queues its packets.
    void processChannels();

    // The set the blocks fill (audio thread, or while no block runs).
    int getNumChannels() const noexcept { return int (blockSet.load (std::memory_order_acquire)->channels.size()); }
    FillHistory& getServerQueueHistory() noexcept { return serverQueue; }

    // Rounds of "CTS" so far.
    std::uint64_t getRoundsRun() const noexcept { return roundsRun.load(); }

private:
    void run() override;
    // How long "CTS" may sleep after a round: until the fullest ring of its
    // set is due to pass the threshold, within 0.5 ms and streamingPauseUs;
    // doubling up to longestPauseMs while no block fills the set.
    std::chrono::microseconds pauseAfterRound();
    bool isArmed (const ChannelSet& set) const noexcept
    {
        return set.sequence <= armedThrough.load (std::memory_order_acquire);
    }

    std::atomic<ChannelSet*> blockSet { nullptr };   // what push fills
    std::atomic<ChannelSet*> offered { nullptr };    // installed, not yet taken by "CTS"
    std::unique_ptr<ChannelSet> roundSet;            // "CTS" only
    int leftAfterRound = -1;                          // "CTS": channel 0's samples after its last round
    bool arrivedSinceLastRound = false;               // "CTS"
    std::chrono::microseconds quietPause { streamingPauseUs };   // "CTS"
    std::atomic<std::uint64_t> installs { 0 };
    std::atomic<std::uint64_t> roundsRun { 0 };
    std::atomic<std::uint64_t> takenSequence { 0 };   // of roundSet, set as "CTS" takes it
    std::atomic<std::uint64_t> armedThrough { 0 };
    RealtimeWake wake;   // install, stop and a late block cut a pause short
    RealtimeWake taken;  // "CTS" took an installed set (releaseOlderSets waits for it)
    FillHistory serverQueue;
    BaseEncoder::PacketList packets;
};
}
