// libFuzzer harness for the session's handling of what the rack server
// sends, through its real dispatch: each payload goes to the connection
// listener's messageReceived, as the connection's reader hands it over, and
// the session's jobs run on its own thread while the harness plays the host
// (message thread and audio blocks). No socket is involved. One processor a
// host rate serves every input of that rate (building one starts the
// session's threads, and preparing one for another rate builds its whole
// link anew, which cost an input more than all its blocks): each input
// begins with the connection ended as its reader would end it, the transport
// stopped and the input's format applied. Building a link (codecs and rings)
// is most of what that costs, so the format is applied before the
// connection ends: the loss's reset then finds the link it built untaken and
// of its own shape, and keeps it.
//
// Byte 0 picks the "format" setting (1 to 11), byte 1 the host rate; then
// records (FuzzRecords) by tag modulo 4:
//   0  the bytes are one received payload
//   1  process 1 + (first byte modulo 64) audio blocks
//   2  transport: playing when the first byte is odd
//   3  process blocks until the returned audio plays (at most 400; none
//      while the connection is not granted, when no block can get there)
// Every block's output is finite, and every job finishes.
//
// Each input must cost little: the harness waits for the session's thread
// only where what follows depends on it. Received payloads pile up as a
// connection's reader would post them (jobs run in posting order) and are
// waited for before the next block; a block is waited for when it handed
// the session's thread transition records. What happens still follows from
// the input alone.
#include "FuzzEnvironment.h"
#include "FuzzRecords.h"
#include "ClientToServerChan.h"
#include "MainProcessor.h"
#include "ServerToClientChan.h"
#include "StreamFormat.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

using rkw::fuzz::FuzzEnvironment;
using rkw::fuzz::FuzzRecords;

namespace juce
{
// JUCE's Linux message loop step: false waits for the next message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double hostRates[] = { 48000.0, 44100.0, 96000.0 };
constexpr int blockSize = 512;

class HostTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        return info;
    }

    bool playing = false;
    std::int64_t position = 0;
};

// The shortest delay the settings offer, and link rings that hold it at
// the highest rate here with room to spare: an input resets the link a few
// times, and rings of the product's size (for the longest delay at the
// highest host rate) would make each reset build megabytes.
constexpr int shortestDelaySize = 2;   // 340 ms
constexpr int linkRingSize = 40960;

// No timer of the session fires while an input runs: what happens follows
// from the input alone.
rkw::SessionOptions quietOptions()
{
    rkw::SessionOptions o;
    o.statusTimerMs = 24 * 3600 * 1000;
    o.graceMs = 0;
    o.pingTimerMs = 24 * 3600 * 1000;
    o.idleRemovalMs = 24 * 3600 * 1000;
    o.userIdleMs = 24 * 3600 * 1000;
    o.rackReleaseWaitMs = 0;
    o.grantWaitMs = 0;
    o.pauseBlocks = 100000;
    o.linkRingSize = linkRingSize;
    return o;
}

// Waits for every job posted so far, and for what they left the message
// thread. A job may wait for the message thread (the grant reads the rack
// there), so the message loop runs meanwhile; the last job posts a message
// of its own, which ends the wait as soon as it is dispatched. Messages the
// jobs posted come before it, so once it is there the only jobs still to
// run are those posted meanwhile, which another round waits for: most waits
// take one round. A job that never finishes shows as the run's time-out.
void settle (rkw::Session& session)
{
    for (;;)
    {
        const auto posted = session.getJobsPosted();
        bool finished = false;
        session.post ([&finished] { juce::MessageManager::callAsync ([&finished] { finished = true; }); });
        while (! finished)
            juce::dispatchNextMessageOnSystemQueue (false);
        if (session.getJobsPosted() == posted + 1)
            break;
    }
    FuzzEnvironment::dispatchMessages();
}

// The host's input: a tone on each channel, computed once (a few hundred
// blocks' worth, played round and round).
struct HostInput
{
    static constexpr int blocks = 256;

    HostInput()
    {
        for (int c = 0; c < tone.getNumChannels(); ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, float (0.25 * std::sin (0.01 * double (i) * (c + 1))));
    }

    juce::AudioBuffer<float> tone { 2, blocks * blockSize };
};

struct Host
{
    Host (MainProcessor& p, HostTransport& t, const HostInput& in) : processor (p), transport (t), input (in) {}

    MainProcessor& processor;
    HostTransport& transport;
    const HostInput& input;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::int64_t t = 0;

    // A block meets every job posted before it finished, and is waited for
    // when it handed the session's thread transition records: the next block
    // then meets what those led to (a retired link freed, a rebuilt one
    // published) whatever the machine's load.
    void block()
    {
        auto& session = processor.getSession();
        catchUp();
        const auto pushed = session.getTransitionsPushed();
        play();
        if (session.getTransitionsPushed() != pushed)
            settle (session);
    }

    // Waits for the jobs posted since the last wait, if any.
    void catchUp()
    {
        if (jobsPosted)
            settle (processor.getSession());
        jobsPosted = false;
    }

    bool jobsPosted = false;

    void play()
    {
        const int from = int ((t / blockSize) % HostInput::blocks) * blockSize;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input.tone, c, from, blockSize);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            FuzzEnvironment::require (FuzzEnvironment::allFiniteWithin (buffer.getReadPointer (c), blockSize,
                                                                        std::numeric_limits<float>::max()),
                                      "the plug-in's output is finite");
        t += blockSize;
        if (transport.playing)
            transport.position += blockSize;
    }
};
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

namespace
{
// A processor prepared once for its host rate, and the host's transport.
struct RateRig
{
    explicit RateRig (double rate)
    {
        processor.setPlayHead (&transport);
        auto& session = processor.getSession();
        session.setDelaySize (shortestDelaySize);
        const double mostSamples = session.getDelayMs() * rate / 1000.0 + blockSize;
        FuzzEnvironment::require (mostSamples < linkRingSize, "the link's rings hold the delay");
        processor.prepareToPlay (rate, blockSize);
        settle (session);
    }

    HostTransport transport;
    MainProcessor processor { quietOptions() };
};

struct Kept
{
    HostInput input;
    std::unique_ptr<RateRig> rigs[std::size (hostRates)];
};

// Reachable until the process ends (a leak check at exit sees it held).
Kept& kept()
{
    static Kept* k = [] {
        FuzzEnvironment::clearDataFolders();
        // Each reset builds the link's converters for its rates anew.
        for (const double hostRate : hostRates)
            for (int setting = 1; setting <= 11; ++setting)
            {
                const double transmitRate = rkw::StreamFormat::fromSetting (setting).sampleRate;
                FuzzEnvironment::keepConverterTables (hostRate, transmitRate, rkw::ClientToServerChan::halfFilterLength);
                FuzzEnvironment::keepConverterTables (transmitRate, hostRate, rkw::ServerToClientChan::halfFilterLength);
            }
        return new Kept();
    }();
    return *k;
}

// The rig of a host rate, built at its first input.
RateRig& rigFor (std::size_t rateIndex)
{
    auto& rig = kept().rigs[rateIndex];
    if (rig == nullptr)
        rig = std::make_unique<RateRig> (hostRates[rateIndex]);
    return *rig;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzRecords input (data, size);
    const int format = input.byte() % 11 + 1;
    const auto rateIndex = std::size_t (input.byte() % std::size (hostRates));

    auto& rig = rigFor (rateIndex);
    auto& processor = rig.processor;
    auto& transport = rig.transport;
    auto& session = processor.getSession();
    auto& listener = static_cast<rkw::FramedConnection::Listener&> (session);
    // Whatever the last input of this rate left: the connection ends as its
    // reader ends it, after the format is applied. While granted, a format
    // change posts a reset, which runs before the loss's job (jobs run in
    // posting order, and no block comes between): the loss's reset then
    // keeps its link. A session that is not granted builds nothing for the
    // format until the next grant.
    const bool granted = session.getConnectionState() != 0;
    transport.playing = false;
    transport.position = 0;
    session.setFormat (format);
    if (granted)
        listener.connectionLost();
    settle (session);

    Host host (processor, transport, kept().input);
    FuzzRecords::Record record;
    while (input.next (record))
    {
        switch (record.tag % 4)
        {
            case 0:
                // A payload that decodes becomes a job.
                listener.messageReceived (std::vector<std::uint8_t> (record.data, record.data + record.size));
                host.jobsPosted = true;
                break;
            case 1:
                for (int n = 1 + (record.size > 0 ? record.data[0] % 64 : 0); n > 0; --n)
                    host.block();
                break;
            case 2:
                // Read by the next block.
                transport.playing = record.size > 0 && (record.data[0] & 1) != 0;
                break;
            default:
                // Without a granted connection a block returns before the
                // buffer state is looked at.
                host.catchUp();
                for (int n = 0; n < 400 && session.getConnectionState() == 2
                                && session.getBufferState() != rkw::Session::CLIENT_PLAYING;
                     ++n)
                    host.block();
                break;
        }
    }
    settle (session);
    FuzzEnvironment::dispatchMessages();
    return 0;
}
