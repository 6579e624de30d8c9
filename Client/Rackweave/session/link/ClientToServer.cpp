#include "ClientToServer.h"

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
                                                                           int depth, int bitRate)
{
    auto fresh = std::make_unique<ChannelSet>();
    fresh->sender = std::move (sender);
    for (int i = 0; i < channelCount; ++i)
        fresh->channels.push_back (
            std::make_shared<ClientToServerChan> (clientRate, transmitRate, codecType, depth, bitRate));
    return fresh;
}

std::unique_ptr<ClientToServer::ChannelSet> ClientToServer::install (std::unique_ptr<ChannelSet> fresh) noexcept
{
    if (fresh == nullptr)
        return nullptr;
    // Blocks fill the new set at once; the set "CTS" holds is no longer
    // written and is freed by "CTS" itself once it has taken the new one.
    blockSet.store (fresh.get(), std::memory_order_release);
    std::unique_ptr<ChannelSet> untaken (offered.exchange (fresh.release(), std::memory_order_acq_rel));
    wake.signal();
    return untaken;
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
    bool work = false;
    const int n = std::min (blockChannels, int (set.channels.size()));
    for (int i = 0; i < n; ++i)
    {
        auto& chan = *set.channels[std::size_t (i)];
        if (chan.freeSpace() == 0)
            allHadRoom = false;
        else
            chan.push (block[i], numSamples);   // what does not fit is dropped
        work = work || chan.buffered() > ClientToServerChan::retrieveThreshold;
    }
    // "CTS" encodes nothing until a channel holds more than the threshold,
    // so smaller amounts wait for a later block instead of costing a wake.
    if (work || ! allHadRoom)
        wake.signal();
    return allHadRoom;
}

void ClientToServer::processChannels()
{
    if (auto* fresh = offered.exchange (nullptr, std::memory_order_acq_rel))
    {
        roundSet.reset (fresh);
        setsTaken.fetch_add (1);
    }
    auto& set = *roundSet;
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
        }
        catch (const std::exception& e)
        {
            packets.clear();
            juce::Logger::writeToLog (" C->S, exception: " + juce::String (e.what()));
        }
        wake.wait();
    }
}
}
