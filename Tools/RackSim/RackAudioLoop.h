#pragma once

#include "RackProcessor.h"
#include "SimDecoder.h"
#include "SimEncoder.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rkw::sim
{
// The server's audio loop. ARM holds every decoded sample per channel; GO
// starts the play-out: samples leave the head of each queue at the transmit
// rate (paced by the clock passed to tick), run through the rack, are encoded
// and handed to the packet sink. An empty queue yields silence, raises the
// underflow flag and makes as many later samples be dropped, so the lag
// never grows. In immediate pacing the held samples leave at GO and every
// later packet is processed as it arrives.
class RackAudioLoop
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    enum class Pacing { realTime, immediate };
    enum class State { holding, playing, paused };
    using PacketSink = std::function<void (int channel, Packet&& packet)>;

    struct ChannelStats
    {
        std::int64_t decoded = 0;      // samples decoded from AUDIO packets
        std::int64_t dropped = 0;      // samples thrown away (underflow debt, MODIFY, overflow)
        std::int64_t inserted = 0;     // zero samples inserted by MODIFY_QUEUE_SIZE
        std::int64_t silenceFilled = 0; // samples of silence played for an empty queue
        std::int64_t queued = 0;       // samples waiting now
        std::int64_t dropDebt = 0;     // samples still to be dropped on arrival
        std::int64_t badPackets = 0;   // packets that did not decode
    };

    struct Stats
    {
        State state = State::holding;
        Pacing pacing = Pacing::realTime;
        double transmitRate = 48000.0;
        std::int64_t processed = 0;    // frames run through the rack since the last ARM
        std::int64_t packetsSent = 0;
        int underflows = 0;            // play-out ticks that met an empty queue
        std::vector<ChannelStats> channels;
    };

    RackAudioLoop (RackProcessor& rack, PacketSink sink);

    void setPacing (Pacing p) { pacing = p; }
    // Runs on each stretch of input frames before the rack processes them.
    using InputHook = std::function<void (std::vector<std::vector<float>>& inputs, std::size_t frames, double rate)>;
    void setInputHook (InputHook hook) { inputHook = std::move (hook); }
    Pacing getPacing() const { return pacing; }
    // Samples one queue may hold; more are dropped (a client that never says GO).
    void setMaxQueueSeconds (double seconds) { maxQueueSeconds = seconds; }

    // Channel counts of the connection; rebuilds the codecs and empties the queues.
    void setChannels (int inputs, int outputs);
    int inputs() const { return numInputs; }
    int outputs() const { return numOutputs; }

    // SET_CODEC: the stream format of both directions from now on; fresh
    // codecs. Returns an error text (nothing changes then) or empty.
    std::string setFormat (const SimStreamFormat& format);
    const SimStreamFormat& format() const { return streamFormat; }

    void arm();
    void go (TimePoint now);
    void pause (TimePoint now);
    void resume (TimePoint now);

    // One AUDIO packet. Returns an error text for a bad channel or packet.
    std::string receive (int channel, const std::uint8_t* data, std::size_t size);
    // MODIFY_QUEUE_SIZE. Returns an error text for a bad channel.
    std::string modifyQueue (int channel, double deltaMs);
    // Real-time play-out up to now.
    void tick (TimePoint now);

    std::vector<double> queueMs() const;
    // The underflow flag since the last call.
    bool takeUnderflow();
    Stats stats() const;

private:
    void rebuildCodecs();
    void clearQueues();
    void processAvailable();
    void runFrames (std::size_t n);

    RackProcessor& rack;
    PacketSink sink;
    Pacing pacing = Pacing::realTime;
    State state = State::holding;
    SimStreamFormat streamFormat;
    int numInputs = 2;
    int numOutputs = 2;
    double maxQueueSeconds = 120.0;

    std::vector<std::unique_ptr<SimDecoder>> decoders;
    std::vector<std::unique_ptr<SimEncoder>> encoders;
    std::vector<std::deque<float>> queues;
    std::vector<ChannelStats> channelStats;
    std::vector<std::vector<float>> work;
    InputHook inputHook;
    std::vector<float> decoded;
    PacketList packets;

    TimePoint clockBase {};
    std::int64_t playedSinceBase = 0;
    bool underflowFlag = false;
    int underflowTicks = 0;
    std::int64_t processedFrames = 0;
    std::int64_t packetsSent = 0;
};
}
