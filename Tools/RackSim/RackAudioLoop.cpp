/*
 * Moves audio from incoming packets to outgoing ones: receive decodes into a queue per input
 * channel, tick or processAvailable takes equal stretches from the queues into work, and runFrames
 * sends these through the hook, the rack and the encoders to the sink. The state decides whether
 * queues only fill or also drain, and the pacing decides whether the clock or the arrival of
 * samples drives them. dropDebt ties play-out back to receive, which discards late samples already
 * replaced by silence.
 */
#include "RackAudioLoop.h"

#include <algorithm>
#include <cmath>

namespace rkw::sim
{
namespace
{
// Bounds the frames of one processing pass so a late tick does not build
// huge buffers.
constexpr std::size_t maxChunk = 4096;
}

RackAudioLoop::RackAudioLoop (RackProcessor& r, PacketSink s) : rack (r), sink (std::move (s))
{
    setChannels (2, 2);
}

void RackAudioLoop::setChannels (int inputs, int outputs)
{
    // At least one channel each way is kept, even for a count of 0, because processAvailable reads
    // queues[0] and runFrames clamps to numInputs - 1.
    numInputs = std::max (1, inputs);
    numOutputs = std::max (1, outputs);
    queues.assign (std::size_t (numInputs), {});
    channelStats.assign (std::size_t (numInputs), {});
    work.assign (std::size_t (numInputs), {});
    state = State::holding;
    rebuildCodecs();
}

std::string RackAudioLoop::setFormat (const SimStreamFormat& f)
{
    // Validation comes before the assignment, so a refused format leaves the running codecs
    // untouched.
    if (auto problem = f.validate(); ! problem.empty())
        return problem;
    streamFormat = f;
    rebuildCodecs();
    return {};
}

// New codecs carry no stream state: partly filled encoder frames are lost and Opus decoders
// discard their look-ahead again. streamFormat and both channel counts must be set before this
// runs.
void RackAudioLoop::rebuildCodecs()
{
    decoders.clear();
    encoders.clear();
    for (int c = 0; c < numInputs; ++c)
        decoders.push_back (SimDecoder::create (streamFormat));
    for (int c = 0; c < numOutputs; ++c)
        encoders.push_back (SimEncoder::create (streamFormat));
}

void RackAudioLoop::clearQueues()
{
    for (std::size_t c = 0; c < queues.size(); ++c)
    {
        queues[c].clear();
        // Debt belongs to the play-out being abandoned and would eat the start of the next one;
        // the running totals in channelStats are kept.
        channelStats[c].dropDebt = 0;
    }
    underflowFlag = false;
}

void RackAudioLoop::arm()
{
    state = State::holding;
    clearQueues();
    processedFrames = 0;
    rebuildCodecs();
}

void RackAudioLoop::go (TimePoint now)
{
    state = State::playing;
    // clockBase and playedSinceBase form a pair. Moving the base without zeroing the count would
    // leave tick's target behind it, and nothing would play until the clock caught up.
    clockBase = now;
    playedSinceBase = 0;
    if (pacing == Pacing::immediate)
        processAvailable();
}

void RackAudioLoop::pause (TimePoint)
{
    if (state == State::playing)
        state = State::paused;
}

void RackAudioLoop::resume (TimePoint now)
{
    if (state != State::paused)
        return;
    // The clock restarts from now: the paused time is not caught up.
    state = State::playing;
    clockBase = now;
    playedSinceBase = 0;
    if (pacing == Pacing::immediate)
        processAvailable();
}

std::string RackAudioLoop::receive (int channel, const std::uint8_t* data, std::size_t size)
{
    if (channel < 0 || channel >= numInputs)
        return "audio for channel " + std::to_string (channel) + " outside 0.." + std::to_string (numInputs - 1);
    auto& st = channelStats[std::size_t (channel)];
    if (! decoders[std::size_t (channel)]->decode (data, size, decoded))
    {
        ++st.badPackets;
        if (decoded.empty())
            return "audio packet of " + std::to_string (size) + " bytes on channel " + std::to_string (channel) + " does not decode";
    }
    st.decoded += std::int64_t (decoded.size());

    std::size_t first = 0;
    // With a debt of 300, a packet of 960 samples loses its first 300 and queues 660. With a debt
    // of 2000 it is dropped whole and 1040 stay owed.
    if (st.dropDebt > 0)
    {
        first = std::size_t (std::min<std::int64_t> (st.dropDebt, std::int64_t (decoded.size())));
        st.dropDebt -= std::int64_t (first);
        st.dropped += std::int64_t (first);
    }
    auto& q = queues[std::size_t (channel)];
    const auto limit = std::size_t (maxQueueSeconds * streamFormat.transmitRate());
    for (std::size_t i = first; i < decoded.size(); ++i)
    {
        // On overflow the newest samples go, so what is already queued stays contiguous. At 48000
        // Hz and 120 seconds the limit is 5760000 samples.
        if (q.size() >= limit)
        {
            st.dropped += std::int64_t (decoded.size() - i);
            break;
        }
        q.push_back (decoded[i]);
    }

    if (pacing == Pacing::immediate && state == State::playing)
        processAvailable();
    return {};
}

std::string RackAudioLoop::modifyQueue (int channel, double deltaMs)
{
    if (channel < 0 || channel >= numInputs)
        return "modify queue size for channel " + std::to_string (channel) + " outside 0.." + std::to_string (numInputs - 1);
    if (! std::isfinite (deltaMs))
        return "modify queue size with a delta that is not a number";
    // A change beyond the queue bound is limited to it: never allocate or
    // owe more than one full queue.
    const double limit = maxQueueSeconds * streamFormat.transmitRate();
    const double wanted = std::fabs (deltaMs) * streamFormat.transmitRate() / 1000.0;
    // Limiting in floating point before the cast matters: a huge delta would not fit the integer
    // type.
    const auto n = std::int64_t (std::min (wanted, limit));
    auto& q = queues[std::size_t (channel)];
    auto& st = channelStats[std::size_t (channel)];
    std::string note;
    if (wanted > limit)
        note = "modify queue size of " + std::to_string (deltaMs) + " ms exceeds the queue bound; limited to "
               + std::to_string (n) + " samples";
    if (deltaMs > 0)
    {
        // Zeros go in at the head, so they are the next samples played: +10 ms at 48000 Hz inserts
        // 480.
        q.insert (q.begin(), std::size_t (n), 0.0f);
        st.inserted += n;
        if (pacing == Pacing::immediate && state == State::playing)
            processAvailable();
    }
    else
    {
        // What the queue cannot supply becomes debt: -10 ms at 48000 Hz with 200 samples queued
        // drops 200 now and owes 280. A delta of 0 also comes here and changes nothing.
        const auto now = std::min<std::int64_t> (n, std::int64_t (q.size()));
        q.erase (q.begin(), q.begin() + std::ptrdiff_t (now));
        st.dropped += now;
        st.dropDebt = std::min<std::int64_t> (st.dropDebt + n - now, std::int64_t (limit));
    }
    return note;
}

void RackAudioLoop::processAvailable()
{
    // The shortest queue sets the length, which keeps the channels aligned. With 960 and 500
    // samples queued, 500 frames run and 460 samples wait; one silent channel holds back the rest.
    std::size_t avail = queues[0].size();
    for (const auto& q : queues)
        avail = std::min (avail, q.size());
    while (avail > 0)
    {
        const auto n = std::min (avail, maxChunk);
        for (std::size_t c = 0; c < queues.size(); ++c)
        {
            auto& q = queues[c];
            work[c].assign (q.begin(), q.begin() + std::ptrdiff_t (n));
            q.erase (q.begin(), q.begin() + std::ptrdiff_t (n));
        }
        runFrames (n);
        avail -= n;
    }
}

void RackAudioLoop::tick (TimePoint now)
{
    if (pacing != Pacing::realTime || state != State::playing || now < clockBase)
        return;
    const double seconds = std::chrono::duration<double> (now - clockBase).count();
    // The target counts from clockBase rather than from the last tick, so rounding does not add
    // up. At 48000 Hz, ticks at 10.03 and 20.06 ms give targets of 481 and 962.
    const auto target = std::int64_t (std::floor (seconds * streamFormat.transmitRate()));
    auto due = target - playedSinceBase;
    if (due <= 0)
        return;
    playedSinceBase = target;

    bool short_ = false;
    while (due > 0)
    {
        const auto n = std::size_t (std::min<std::int64_t> (due, std::int64_t (maxChunk)));
        for (std::size_t c = 0; c < queues.size(); ++c)
        {
            auto& q = queues[c];
            auto& st = channelStats[c];
            const auto take = std::min (n, q.size());
            work[c].assign (q.begin(), q.begin() + std::ptrdiff_t (take));
            q.erase (q.begin(), q.begin() + std::ptrdiff_t (take));
            // If 480 frames are due and 300 samples are queued, 180 zeros are played and 180
            // samples are owed. The next 960-sample packet then queues only 780.
            if (take < n)
            {
                // Silence now, and as many late samples dropped later.
                work[c].resize (n, 0.0f);
                st.silenceFilled += std::int64_t (n - take);
                st.dropDebt += std::int64_t (n - take);
                short_ = true;
            }
        }
        runFrames (n);
        due -= std::int64_t (n);
    }
    // Counted once per tick, however many channels or chunks ran short.
    if (short_)
    {
        underflowFlag = true;
        ++underflowTicks;
    }
}

// Works in place on work, whose channels must each hold n samples already. An encoder may return
// no packet for a stretch, because it keeps incomplete frames for the next one.
void RackAudioLoop::runFrames (std::size_t n)
{
    if (inputHook)
        inputHook (work, n, streamFormat.transmitRate());
    rack.process (work, n);
    processedFrames += std::int64_t (n);
    for (int c = 0; c < numOutputs; ++c)
    {
        // An output beyond the inputs carries the last input channel.
        const auto& src = work[std::size_t (std::min (c, numInputs - 1))];
        packets.clear();
        encoders[std::size_t (c)]->encode (src.data(), n, packets);
        for (auto& p : packets)
        {
            ++packetsSent;
            sink (c, std::move (p));
        }
    }
}

std::vector<double> RackAudioLoop::queueMs() const
{
    std::vector<double> ms;
    for (const auto& q : queues)
        ms.push_back (double (q.size()) * 1000.0 / streamFormat.transmitRate());
    return ms;
}

// Reading clears the flag but not the underflowTicks total reported by stats.
bool RackAudioLoop::takeUnderflow()
{
    const bool f = underflowFlag;
    underflowFlag = false;
    return f;
}

RackAudioLoop::Stats RackAudioLoop::stats() const
{
    Stats s;
    s.state = state;
    s.pacing = pacing;
    s.transmitRate = streamFormat.transmitRate();
    s.processed = processedFrames;
    s.packetsSent = packetsSent;
    s.underflows = underflowTicks;
    s.channels = channelStats;
    // queued is filled in only here, in the copy; the live channelStats do not track it.
    for (std::size_t c = 0; c < queues.size(); ++c)
        s.channels[c].queued = std::int64_t (queues[c].size());
    return s;
}
}
