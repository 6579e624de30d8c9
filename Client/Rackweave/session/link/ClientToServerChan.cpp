/*
 * Carries one channel's samples from the ring, through an optional resampler, into the encoder
 * that fills the caller's packet list. push only copies into the ring; retrieve later pops pieces
 * of bounded size, so the fixed input and output arrays are large enough at any rate pair.
 * Resampler and encoder keep state from piece to piece, so pieces must be handled in ring order by
 * one thread.
 */
#include "ClientToServerChan.h"
#include "SampleRing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace rkw
{
ClientToServerChan::ClientToServerChan (double client, double transmit, int codecType, int depth, int bitRate,
                                        int ringEntries)
    : ring (std::size_t (SampleRing::entries (ringEntries, ringSize))),
      clientRate (client),
      transmitRate (transmit),
      maxTake (maxTakeFor (client, transmit)),
      // Only ever read where a retrieval just wrote: not cleared.
      input (new std::array<float, inputBufferSize>),
      output (new std::array<float, outputBufferSize>)
{
    auto r = std::make_unique<Resampler>();
    // The converter stays null unless setup returns 0. With equal rates it may exist, but retrieve
    // bypasses it.
    if (client >= 1.0 && transmit >= 1.0
        && r->setup (unsigned (client), unsigned (transmit), 1, halfFilterLength) == 0)
        converter = std::move (r);

    juce::Logger::writeToLog (" C->S, client: " + juce::String (client) + ", transmit: " + juce::String (transmit));
    codec = std::make_shared<Codec> (transmit, codecType, depth, bitRate, Codec::Use::encoding);

    if (converter != nullptr)
    {
        const int h = converter->inpsize() / 2;
        if (h > 0)
        {
            juce::Logger::writeToLog (" C->S, conv prebuffer: " + juce::String (h - 1));
            // h - 1 zeros align the first output sample with the first input sample.
            converter->inp_count = unsigned (h - 1);
            // Null input makes the resampler read zeros, which must enter its filter before any
            // ring sample does.
            converter->inp_data = nullptr;
            converter->out_count = unsigned (h);
            converter->out_data = nullptr;
            converter->process();
        }
    }
}

ClientToServerChan::~ClientToServerChan()
{
    SampleRing::discardAll (ring);
}

int ClientToServerChan::outputRoomFor (double client, double transmit, int k)
{
    return int (std::ceil (transmit / client * k) + 2);
}

int ClientToServerChan::maxTakeFor (double client, double transmit)
{
    if (client == transmit || client <= 0.0 || transmit <= 0.0)
        return inputBufferSize;
    // The estimate can be one too high, so the loop corrects it. From 8000 to 48000 Hz it gives
    // 8192, which needs room for 49154 samples; 8191 needs 49148 and fits into 49152.
    int k = std::min (inputBufferSize, int ((outputBufferSize - 2) * client / transmit) + 1);
    while (k > 0 && outputRoomFor (client, transmit, k) > outputBufferSize)
        --k;
    return k;
}

void ClientToServerChan::retrieve (BaseEncoder::PacketList& packets)
{
    // The unsigned difference stays right when the millisecond counter wraps.
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastRetrievalMs > delayedRetrievalMs)
        juce::Logger::writeToLog (" C->S, retrieve delayed, period: " + juce::String (juce::int64 (now - lastRetrievalMs))
                                  + ", size: " + juce::String (buffered()));

    // Everything found is taken, in pieces of at most maxTake: a burst of
    // blocks, or one block larger than a piece, must not leave samples in the
    // ring until some later push wakes the thread again.
    int found = buffered();
    // Holding 16700 samples with maxTake 16384, one piece is taken and the remaining 316 wait for
    // a later call.
    while (found > retrieveThreshold)
    {
        const int k = int (ring.pop (input->data(), std::size_t (std::min (maxTake, found))));
        if (k <= 0)
            break;
        found -= k;
        if (! converts())
            encode (input->data(), k, packets);
        else if (converter != nullptr)
        {
            // Too little room would stop the converter with input left over, which the next piece
            // would overwrite. From 96000 to 48000 Hz, 513 samples get 257 + 2 places.
            const int room = outputRoomFor (clientRate, transmitRate, k);
            converter->inp_count = unsigned (k);
            converter->inp_data = input->data();
            converter->out_count = unsigned (room);
            converter->out_data = output->data();
            converter->process();
            // out_count now holds the unused places, so the difference is what was produced.
            encode (output->data(), room - int (converter->out_count), packets);
        }
    }
    lastRetrievalMs = juce::Time::getMillisecondCounter();
}

void ClientToServerChan::encode (const float* samples, int count, BaseEncoder::PacketList& packets)
{
    const int most = codec->getEncoder().maxSamplesPerCall();
    for (int done = 0; done < count;)
    {
        const int n = std::min (most, count - done);
        codec->encode (samples + done, n, packets);
        done += n;
    }
}
}
