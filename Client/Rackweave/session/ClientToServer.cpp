/*
 * Carries audio from the audio thread to the Sender through one ring per channel. push fills the
 * rings and signals wake; the loop in run then calls processChannels, which drains them and queues
 * the packets. setLock keeps that round apart from rebuild and install, while push reads the
 * channels without it and depends on its caller not to overlap a change of set.
 */
#include "ClientToServer.h"

#include <algorithm>

namespace rkw
{
ClientToServer::ClientToServer() : juce::Thread ("CTS")
{
    startThread();
}

ClientToServer::~ClientToServer()
{
    // The thread uses the members of this class, so it has to end before they are destroyed.
    stop();
    std::lock_guard<std::mutex> g (setLock);
    channels.clear();
}

void ClientToServer::stop()
{
    // The exit flag goes up before the wake, so that run, once woken, sees it and does not wait
    // again.
    signalThreadShouldExit();
    wake.signal();
    if (! waitForThreadToExit (exitWaitMs))
        juce::Logger::writeToLog (" C->S, thread did not exit");
}

void ClientToServer::rebuild (std::shared_ptr<Sender> newSender, int channelCount, double clientRate,
                              double transmitRate, int codecType, int depth, int bitRate)
{
    std::lock_guard<std::mutex> g (setLock);
    channels.clear();
    sender = std::move (newSender);
    for (int i = 0; i < channelCount; ++i)
        channels.push_back (std::make_shared<ClientToServerChan> (clientRate, transmitRate, codecType, depth, bitRate));
}

ClientToServer::ChannelSet ClientToServer::buildChannels (int channelCount, double clientRate, double transmitRate,
                                                         int codecType, int depth, int bitRate)
{
    ChannelSet fresh;
    for (int i = 0; i < channelCount; ++i)
        fresh.push_back (std::make_shared<ClientToServerChan> (clientRate, transmitRate, codecType, depth, bitRate));
    return fresh;
}

void ClientToServer::install (std::shared_ptr<Sender> newSender, ChannelSet& fresh)
{
    std::lock_guard<std::mutex> g (setLock);
    channels.swap (fresh);
    sender = std::move (newSender);
}

bool ClientToServer::push (const float* const* block, int blockChannels, int numSamples) noexcept
{
    bool allHadRoom = true;
    const int n = std::min (blockChannels, int (channels.size()));
    for (int i = 0; i < n; ++i)
    {
        auto& chan = *channels[std::size_t (i)];
        // Only a completely full ring makes the result false; a partial drop still returns true.
        if (chan.freeSpace() == 0)
            allHadRoom = false;
        else
            chan.push (block[i], numSamples);   // what does not fit is dropped
    }
    wake.signal();
    return allHadRoom;
}

void ClientToServer::processChannels()
{
    std::lock_guard<std::mutex> g (setLock);
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        // Emptied for each channel, so that no packet of channel 0 can go out again labelled as
        // channel 1.
        packets.clear();
        channels[i]->retrieve (packets);
        for (const auto& packet : packets)
        {
            auto envelope = makeEnvelope (ClientAudio::msg_base::AUDIO);
            auto& audio = *envelope->mutable_audio();
            audio.set_channel (int (i));
            audio.set_data (packet->data(), packet->size());
            // Without a sender the rings are still drained and their packets discarded.
            if (sender != nullptr)
                sender->push (std::move (envelope));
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
        // Waiting after a failed round too keeps a lasting error from spinning the thread.
        wake.wait();
    }
}
}
