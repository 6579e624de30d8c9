#include "ClientToServer.h"

#include "LogText.h"

#include <algorithm>

namespace rkw
{
ClientToServer::ClientToServer() : juce::Thread ("CTS"), roundSet (std::make_unique<ChannelSet>())
{
    blockSet.store (roundSet.get());
    startThread();
}

ClientToServer::~ClientToServer()
{
    stop();
    // The thread has ended: roundSet and the untaken offer are the only owners.
    delete offered.exchange (nullptr);
    roundSet.reset();
}

void ClientToServer::stop()
{
    signalThreadShouldExit();
    wake.signal();
    if (! waitForThreadToExit (exitWaitMs))
        juce::Logger::writeToLog (" C->S, thread did not exit");
}

std::unique_ptr<ClientToServer::ChannelSet> ClientToServer::buildChannels (std::shared_ptr<Sender> sender,
                                                                           int channelCount, double clientRate,
                                                                           double transmitRate, int codecType,
                                                                           int depth, int bitRate, int ringEntries)
{
    auto fresh = std::make_unique<ChannelSet>();
    fresh->sender = std::move (sender);
    fresh->clientRate = clientRate;
    for (int i = 0; i < channelCount; ++i)
        fresh->channels.push_back (
            std::make_shared<ClientToServerChan> (clientRate, transmitRate, codecType, depth, bitRate, ringEntries));
    return fresh;
}

std::unique_ptr<ClientToServer::ChannelSet> ClientToServer::install (std::unique_ptr<ChannelSet> fresh,
                                                                     Arming arming) noexcept
{
    if (fresh == nullptr)
        return nullptr;
    fresh->sequence = installs.fetch_add (1, std::memory_order_acq_rel) + 1;
    if (arming == Arming::now)
        armThrough (fresh->sequence);
    // Blocks fill the new set at once; the set "CTS" holds is no longer
    // written and is freed by "CTS" itself once it has taken the new one.
    blockSet.store (fresh.get(), std::memory_order_release);
    std::unique_ptr<ChannelSet> untaken (offered.exchange (fresh.release(), std::memory_order_acq_rel));
    wake.signal();
    return untaken;
}

bool ClientToServer::releaseOlderSets (std::uint64_t sequence, int timeoutMs)
{
    // "CTS" takes a set at the start of a round, so once it holds this one
    // (or a newer one) no round on an older set is left to finish. It says
    // when it takes one; the wait is cut into short spans only to notice the
    // thread ending, which says nothing.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds (timeoutMs);
    while (takenSequence.load (std::memory_order_acquire) < sequence)
    {
        const auto left = duration_cast<microseconds> (deadline - steady_clock::now());
        if (threadShouldExit() || ! isThreadRunning() || left <= microseconds (0))
            return false;
        wake.signal();
        taken.waitFor (std::min (left, microseconds (2000)));
    }
    return true;
}

void ClientToServer::armThrough (std::uint64_t sequence) noexcept
{
    auto armed = armedThrough.load (std::memory_order_acquire);
    while (armed < sequence && ! armedThrough.compare_exchange_weak (armed, sequence, std::memory_order_acq_rel))
    {
    }
    wake.signal();
}

void ClientToServer::rebuild (std::shared_ptr<Sender> sender, int channelCount, double clientRate,
                              double transmitRate, int codecType, int depth, int bitRate)
{
    auto untaken = install (buildChannels (std::move (sender), channelCount, clientRate, transmitRate, codecType,
                                           depth, bitRate));
    untaken.reset();
}

bool ClientToServer::push (const float* const* block, int blockChannels, int numSamples) noexcept
{
    auto& set = *blockSet.load (std::memory_order_acquire);
    bool allHadRoom = true;
    int fullest = 0;
    const int n = std::min (blockChannels, int (set.channels.size()));
    for (int i = 0; i < n; ++i)
    {
        auto& chan = *set.channels[std::size_t (i)];
        if (chan.freeSpace() == 0)
            allHadRoom = false;
        else
            chan.push (block[i], numSamples);   // what does not fit is dropped
        fullest = std::max (fullest, chan.buffered());
    }
    // A set whose stream is not armed yet waits for its ARM, not for "CTS".
    if ((! allHadRoom || fullest >= lateThreshold) && isArmed (set))
        wake.signal();
    return allHadRoom;
}

void ClientToServer::processChannels()
{
    if (auto* fresh = offered.exchange (nullptr, std::memory_order_acq_rel))
    {
        roundSet.reset (fresh);
        takenSequence.store (fresh->sequence, std::memory_order_release);
        taken.signal();
        leftAfterRound = -1;
    }
    auto& set = *roundSet;
    // Packets sent before the ARM of their stream would be cleared by it:
    // the rings keep them until the ARM is queued.
    if (! isArmed (set))
        return;
    const int found = set.channels.empty() ? 0 : set.channels.front()->buffered();
    arrivedSinceLastRound = found != leftAfterRound;
    leftAfterRound = found;
    for (std::size_t i = 0; i < set.channels.size(); ++i)
    {
        packets.clear();
        set.channels[i]->retrieve (packets);
        for (const auto& packet : packets)
        {
            auto envelope = makeEnvelope (ClientAudio::msg_base::AUDIO);
            auto& audio = *envelope->mutable_audio();
            audio.set_channel (int (i));
            audio.set_data (packet->data(), packet->size());
            if (set.sender != nullptr)
                set.sender->push (std::move (envelope));
        }
    }
    packets.clear();
    if (! set.channels.empty())
        leftAfterRound = set.channels.front()->buffered();
}

std::chrono::microseconds ClientToServer::pauseAfterRound()
{
    using std::chrono::microseconds;
    const microseconds longest (longestPauseMs * 1000);
    const auto& set = *roundSet;
    if (set.channels.empty() || set.clientRate <= 0.0 || ! isArmed (set))
        return longest;
    // A set that no block fills any more (a stopped host, a lost
    // connection) is looked at less and less often.
    if (! arrivedSinceLastRound)
    {
        quietPause = std::min (longest, std::max (microseconds (streamingPauseUs), quietPause * 2));
        return quietPause;
    }
    quietPause = microseconds (streamingPauseUs);
    int fullest = 0;
    for (const auto& chan : set.channels)
        fullest = std::max (fullest, chan->buffered());
    const int missing = ClientToServerChan::retrieveThreshold + 1 - fullest;
    const auto due = microseconds (std::int64_t (double (std::max (0, missing)) * 1.0e6 / set.clientRate));
    return std::clamp (due, microseconds (500), microseconds (streamingPauseUs));
}

void ClientToServer::run()
{
    while (! threadShouldExit())
    {
        // One failed round (an encoder error, a full send queue) costs that
        // round's data only; the thread keeps serving the stream.
        try
        {
            processChannels();
            roundsRun.fetch_add (1, std::memory_order_acq_rel);
        }
        catch (const std::exception& e)
        {
            packets.clear();
            juce::Logger::writeToLog (" C->S, exception: " + LogText::ofException (e));
        }
        wake.waitFor (pauseAfterRound());
    }
}
}
