// The audio block engine of the session: block format, reset and reflow of
// the link, the block itself, playback start and stop with balancing, and the
// live upload fed from the audio thread.
#include "Session.h"

#include "LogText.h"
#include "MessageIds.h"
#include "ParameterState.h"
#include "SessionIndicators.h"
#include "SessionTables.h"
#include "BalanceAmount.h"
#include "RackModel.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>

namespace rkw
{
namespace
{
std::int64_t nowMs()
{
    return juce::Time::currentTimeMillis();
}
}

void Session::setBlockFormat (double rate, int size, float ms)
{
    if (rate > 0.0)
        sampleRate.store (rate);
    if (size > 0)
        blockSize.store (size);
    if (ms > 0.0f)
        blockMs.store (ms);
}

void Session::setChannels (int inputs, int outputs)
{
    const int oldIn = numInputChannels.load();
    const int oldOut = numOutputChannels.load();
    if (connection.isConnected() && ! hostDescription.contains ("Unknown") && (inputs != oldIn || outputs != oldOut))
    {
        sendErrorMessage ("ERROR, channel mismatch - new in: " + juce::String (inputs) + " old in: " + juce::String (oldIn)
                          + " new out: " + juce::String (outputs) + " old out: " + juce::String (oldOut));
        sendErrorMessage ("ERROR, DAW: " + hostDescription);
    }
    numInputChannels.store (isStandalone ? 2 : inputs);
    numOutputChannels.store (outputs);
}

StreamFormat Session::getStreamFormat() const
{
    std::lock_guard<std::mutex> g (textLock);
    return streamFormat;
}

void Session::applyStreamFormat (const StreamFormat& format)
{
    {
        std::lock_guard<std::mutex> g (textLock);
        streamFormat = format;
    }
    transmitSampleRate.store (format.sampleRate);
    codecType.store (int (format.codecType));
    codecDepth.store (int (format.bitDepth));
    codecBitRate.store (int (format.bitRate));
}

bool Session::reset (bool clearQueuedAudio)
{
    if (clearQueuedAudio)
        sender->clearAudio();
    if (numOutputChannels.load() == 0 || sampleRate.load() == 0.0)
        return false;

    // Settings are read here, never on the audio thread; the link is built
    // from this one snapshot of the format.
    const auto format = userSettings.getFormat();
    applyStreamFormat (format);
    const double rate = sampleRate.load();
    const int latency = int (delayMs.load() * rate / 1000.0);
    const int inputs = numInputChannels.load();

    // Everything that allocates is built here, off the audio thread, which
    // takes the new link at the start of its next block. A link that an
    // earlier reset built for the same values and no block has taken yet is
    // as fresh as a new one (a connection lost and granted again between two
    // blocks): it is kept rather than built again.
    const LinkChange::Shape shape { format, rate, inputs, numOutputChannels.load(), latency };
    auto change = takeUntakenLink (shape);
    if (change == nullptr)
    {
        change = std::make_unique<LinkChange>();
        change->capture = ClientToServer::buildChannels (sender, inputs, rate, format.sampleRate,
                                                         int (format.codecType), int (format.bitDepth),
                                                         int (format.bitRate), options.linkRingSize);
        change->playout = buildServerToClient (format);
        change->replacesPlayout = true;
        change->delay = std::make_unique<DelayLine> (inputs, latency, options.linkRingSize);
        change->format = format;
        change->replacesFormat = true;
        change->builtFor = shape;
    }

    {
        // No received packet is decoded while the state is set back.
        std::lock_guard<std::mutex> receive (receiveLock);
        bufferState.store (CLIENT_BUFFERING);
        codecReceived.store (false);
        localUnderflow.store (false);
        serverUnderflow.store (false);
        graceUntilMs.store (nowMs() + options.graceMs);
        latencySamples.store (latency);
        latencyChangePending.store (hostIsCubase);
        blockMs.store (std::ceil (float (blockSize.load()) * 1000.0f / float (rate)));
        bounceRunning.store (false);
        publishLink (std::move (change));
    }

    if (! hostIsCubase)
        reportLatency();
    if (! shuttingDown.load())
        juce::HighResolutionTimer::startTimer (std::max (1, int (blockMs.load()) * options.pauseBlocks));
    sendActionMessage (sessionResetMessage);
    log ("reset, delayMs: " + juce::String (delayMs.load()) + ", sampleRate: " + juce::String (rate)
         + ", transmitSampleRate: " + juce::String (format.sampleRate));
    log ("reset, type: " + juce::String (format.codecType) + ", depth: " + juce::String (format.bitDepth)
         + ", rate: " + juce::String (format.bitRate));
    sendClientInfo();
    sendSetCodec (format);
    return true;
}

ServerToClientChans::ChannelSet Session::buildServerToClient (const StreamFormat& format) const
{
    ServerToClientChans::ChannelSet fresh;
    for (int i = 0; i < numOutputChannels.load(); ++i)
    {
        // Its ring is resident from the start: the audio thread reads it next.
        fresh.push_back (std::make_shared<ServerToClientChan> (sampleRate.load(), format.sampleRate,
                                                               int (format.codecType), int (format.bitDepth),
                                                               int (format.bitRate), options.linkRingSize));
    }
    return fresh;
}

void Session::reportLatency()
{
    const int latency = latencySamples.load();
    if (processor.getLatencySamples() != latency)
        processor.setLatencySamples (latency);
}

void Session::publishLink (std::unique_ptr<LinkChange> change)
{
    std::unique_ptr<LinkChange> older, retired;
    {
        std::lock_guard<std::mutex> g (linkLock);
        // A change no block has taken yet gives the parts this one leaves.
        older.reset (pendingLink.exchange (nullptr));
        if (older != nullptr)
        {
            if (change->capture == nullptr)
                change->capture = std::move (older->capture);
            if (! change->replacesPlayout && older->replacesPlayout)
            {
                change->playout.swap (older->playout);
                change->replacesPlayout = true;
            }
            if (change->delay == nullptr)
                change->delay = std::move (older->delay);
            if (! change->replacesFormat && older->replacesFormat)
            {
                change->format = older->format;
                change->replacesFormat = true;
            }
        }
        pendingLink.store (change.release());
        retired.reset (retiredLink.exchange (nullptr));
    }
}

std::unique_ptr<Session::LinkChange> Session::takeUntakenLink (const LinkChange::Shape& shape)
{
    std::lock_guard<std::mutex> g (linkLock);
    std::unique_ptr<LinkChange> pending (pendingLink.exchange (nullptr));
    // Only a reset's change carries a shape, and a partial change merged
    // with it drops it (the merge keeps the newer change's).
    if (pending != nullptr && pending->builtFor == shape)
        return pending;
    // Anything else stays for the audio thread, or for the next change to merge with.
    pendingLink.store (pending.release());
    return nullptr;
}

void Session::freeRetiredLink()
{
    delete retiredLink.exchange (nullptr);
}

void Session::rebuildCapture()
{
    const auto format = getStreamFormat();
    auto change = std::make_unique<LinkChange>();
    change->capture = ClientToServer::buildChannels (sender, numInputChannels.load(), sampleRate.load(),
                                                     format.sampleRate, int (format.codecType), int (format.bitDepth),
                                                     int (format.bitRate), options.linkRingSize);
    publishLink (std::move (change));
}

void Session::rebuildLink()
{
    const auto format = getStreamFormat();
    auto change = std::make_unique<LinkChange>();
    change->capture = ClientToServer::buildChannels (sender, numInputChannels.load(), sampleRate.load(),
                                                     format.sampleRate, int (format.codecType), int (format.bitDepth),
                                                     int (format.bitRate), options.linkRingSize);
    change->playout = buildServerToClient (format);
    change->replacesPlayout = true;
    change->format = format;
    change->replacesFormat = true;
    std::lock_guard<std::mutex> receive (receiveLock);
    bufferState.store (CLIENT_BUFFERING);
    codecReceived.store (false);
    publishLink (std::move (change));
}

void Session::waitForBlockToEnd() const
{
    const auto running = blockSequence.load();
    if ((running & 1) == 0)
        return;
    // At most the rest of one block; this is never the audio thread.
    while (blockSequence.load() == running)
        std::this_thread::yield();
}

void Session::handPingToAudio (std::shared_ptr<Ping> fresh)
{
    std::shared_ptr<Ping> old;
    {
        std::lock_guard<std::mutex> g (pingLock);
        old = std::exchange (ping, std::move (fresh));
        audioPing.store (ping.get());
    }
    waitForBlockToEnd();
}

void Session::handEquipToAudio (std::shared_ptr<const EquipIndex> fresh)
{
    audioEquipView.store (fresh.get());
    waitForBlockToEnd();
    audioEquip = std::move (fresh);
}

bool Session::applyPendingLink() noexcept
{
    if (pendingLink.load() == nullptr || retiredLink.load() != nullptr)
        return false;
    // The set's appenders hold its lock for a few copies at most; a block
    // that finds it taken tries again next time instead of waiting.
    std::unique_lock<std::mutex> appends (serverToClient.getLock(), std::try_to_lock);
    if (! appends.owns_lock())
    {
        ++deferredAppends;
        return false;
    }
    auto* change = pendingLink.exchange (nullptr);
    if (change == nullptr)
        return false;
    if (change->capture != nullptr)
        change->untakenCapture = clientToServer.install (std::move (change->capture), ClientToServer::Arming::atArm);
    if (change->replacesPlayout)
    {
        serverToClient.installLocked (change->playout);
        linkRebuildPending.store (false);
    }
    appends.unlock();
    if (change->delay != nullptr)
    {
        std::swap (delayLine, change->delay);
        delayLineEmptied = false;
    }
    if (change->replacesFormat)
        linkFormat = change->format;
    // Queued dry input belonged to the rings just replaced.
    spillSamples = 0;
    pendingZeros = 0;
    playoutHold = 0;
    debtWatchSamples = -1;
    serverShortSamples = 0;
    samplesSincePause = std::numeric_limits<int>::max() / 2;
    bufferState.store (CLIENT_BUFFERING);
    codecReceived.store (false);
    reflowPending.store (true);
    // The old parts are freed on the "Session" thread.
    retiredLink.store (change);
    transitions.push (TransitionQueue::Kind::linkApplied);
    return true;
}

void Session::requestLinkRebuild()
{
    if (linkRebuildPending.exchange (true))
        return;
    // Without room for the request the link stays as it is rather than
    // waiting for a rebuild that never comes.
    if (! transitions.push (TransitionQueue::Kind::rebuildLink))
        linkRebuildPending.store (false);
}

void Session::handleTransition (const TransitionQueue::Record& r)
{
    using Kind = TransitionQueue::Kind;
    // A failure here (a full send queue) ends the connection, as in any job;
    // the rest of the queue still runs.
    try
    {
        switch (r.kind)
        {
            case Kind::audioCmd:
                if (r.a == ClientAudio::msg_audio_cmd::ARM)
                    armStream (std::uint64_t (r.y));
                else
                    sendAudioCmd (r.a, r.x);
                break;
            case Kind::clientInfo:
                sendClientInfo();
                break;
            case Kind::setCodec:
            {
                StreamFormat format;
                format.codecType = unsigned (r.a);
                format.bitDepth = unsigned (r.b);
                format.bitRate = unsigned (r.c);
                format.sampleRate = r.x;
                sendSetCodec (format);
                break;
            }
            case Kind::playbackStatus:
                if (r.a != 0)
                {
                    juce::MultiTimer::stopTimer (idleTimer);
                    juce::MultiTimer::stopTimer (userIdleTimer);
                }
                sendPlaybackStatus (r.a != 0);
                break;
            case Kind::startPlayback:
                log ("backoff, ms: " + juce::String (float (r.y * 1000.0 / sampleRate.load())) + ", samples: "
                     + juce::String (juce::int64 (r.y)));
                sendStartPlayback (r.x, r.a != 0);
                break;
            case Kind::stopPlayback:
                sendStopPlayback();
                break;
            case Kind::modifyQueueSize:
                sendModifyQueueSize (r.a, r.x);
                break;
            case Kind::roundTripSaved:
                // user.xml is rewritten here, never on the audio thread.
                userSettings.setValue ("rtdDelayMs", r.a);
                log ("filtered rtd: " + juce::String (r.a) + " ms");
                break;
            case Kind::roundTripMeasured:
                log ("measured rtd: " + juce::String (r.a) + " ms");
                break;
            case Kind::sendQueueFull:
                log ("error, send queue full");
                closeConnection();
                break;
            case Kind::audioResumed:
                log ("audio resume");
                break;
            case Kind::reflowed:
                log ("reflowAudio, samplesToBuffer: " + juce::String (r.a) + ", bufferState: CLIENT_BUFFERING");
                break;
            case Kind::blockReset:
                log (r.a == 0 ? "Session::cakewalkReset() start" : "Session::cakewalkReset() end");
                break;
            case Kind::rebuildLink:
                rebuildLink();
                break;
            case Kind::linkApplied:
                freeRetiredLink();
                break;
            case Kind::playoutRecentred:
                log ("play-out re-centred, debt: " + juce::String (r.a) + " samples, silence: " + juce::String (r.b)
                     + " samples, server queue: " + juce::String (r.x) + " ms");
                break;
            case Kind::text:
                log (juce::String::fromUTF8 (r.text));
                break;
        }
    }
    catch (const std::exception& e)
    {
        log ("session - exception: " + LogText::ofException (e));
        closeConnection();
    }
}

bool Session::isTransferBusy() const
{
    return liveUpload.load() != nullptr || liveUploadDraining.load() || fileStore->hasPendingUploads()
        || fileStore->hasPendingDownloads();
}

bool Session::isFileStoreBusy() const
{
    return fileStore->isBouncing() || isTransferBusy();
}

void Session::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    const TimestampLogger::RealtimeThreadScope realtime;
    // Odd while the block runs: what another thread takes from the audio
    // thread's view is freed only once the sequence has moved on.
    struct BlockScope
    {
        explicit BlockScope (std::atomic<std::uint64_t>& s) : sequence (s) { sequence.fetch_add (1); }
        ~BlockScope() { sequence.fetch_add (1); }
        std::atomic<std::uint64_t>& sequence;
    } block (blockSequence);

    // Only the paused-host handling on the "Session" thread takes this lock
    // besides the block; a block that meets it plays silence, never waits.
    std::unique_lock<std::mutex> audio (audioLock, std::try_to_lock);
    if (! audio.owns_lock())
    {
        ++audioLockMisses;
        buffer.clear();
        return;
    }
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    applyPendingLink();
    if (drainRequested.exchange (false))
        serverToClient.drain();

    if (connectionState.load() == 0)
    {
        updatePlayHead();
        if (delayLine == nullptr)
            return;
        if (isSilenceRunning())
        {
            delayLine->empty();
            delayLineEmptied = true;
            buffer.clear();
            return;
        }
        if (delayLineEmptied)
        {
            delayLine->restart();
            delayLineEmptied = false;
        }
        delayLine->push (buffer, n);
        delayLine->pull (buffer, n);
        return;
    }

    // Stamped before anything else the block does: the pause timer measures
    // from here, and a pause this block ends must not be seen again behind it.
    lastBlockTimeMs.store (nowMs());
    if (fileStore->isBouncing())
        bounceRunning.store (true);
    const bool bouncing = bounceRunning.load();
    if (const auto pause = audioPaused.load(); pause != AudioPause::none && ! bouncing)
    {
        audioPaused.store (AudioPause::none);
        samplesSincePause = 0;
        if (pause == AudioPause::sent)
        {
            transitions.push (TransitionQueue::Kind::audioResumed);
            transitions.push (TransitionQueue::Kind::audioCmd, ClientAudio::msg_audio_cmd::RESUME);
        }
    }

    const bool busy = isTransferBusy();
    if (transferWasBusy && ! busy)
        requestLinkRebuild();
    transferWasBusy = busy;
    if (reflowPending.load() && ! linkRebuildPending.load())
        reflowAudio();

    updatePlayHead();

    if (isPlaying.load())
    {
        audioUsesLiveUpload.store (true);
        if (auto* upload = liveUpload.load())
            upload->pushAudio (buffer, n);
        audioUsesLiveUpload.store (false);
    }

    const bool send = connectionState.load() == 2 && ! bouncing && ! busy;

    bool blockClear = false;
    if (fileSourceChannels[0].load() && fileSourceChannels[1].load())
    {
        buffer.clear();
        blockClear = true;
    }

    if (latencyChangePending.exchange (false))
        reportLatency();

    if (delayLine != nullptr)
        delayLine->push (buffer, n);

    // While the link is being rebuilt, or a transfer holds the stream, the
    // dry input keeps its delayed timeline through the delay line.
    const auto state = bufferState.load();
    if (linkRebuildPending.load() || (busy && state != CLIENT_BUFFERING))
    {
        if (delayLine != nullptr)
            delayLine->pull (buffer, n);
        else
            buffer.clear();
        if (bouncing || isSilenceRunning())
            buffer.clear();
        return;
    }

    if (send && state != CLIENT_BUFFERING)
    {
        flushPlayoutAppends (false);
        if (! clientToServer.push (buffer) && ! sendOverflowPosted.exchange (true))
            transitions.push (TransitionQueue::Kind::sendQueueFull);
    }
    else
    {
        const int channels = std::min (buffer.getNumChannels(), int (maxFileSourceChannels));
        if (! blockClear)
            for (int i = 0; i < channels; ++i)
                if (fileSourceChannels[std::size_t (i)].load())
                    buffer.clear (i, 0, n);
        appendToPlayout (buffer, n);
    }

    sampleCounter += n;

    if (state == CLIENT_BUFFERING)
    {
        const int lead = getPlaybackLead();
        if (send && sampleCounter >= lead)
            bufferState.store (CLIENT_SENDING);
        else if (sampleCounter > samplesToBuffer)
            bufferState.store (CLIENT_PLAYING);
    }
    else if (state == CLIENT_SENDING)
    {
        if (sampleCounter > samplesToBuffer)
        {
            buffer.clear();
            bufferState.store (CLIENT_PLAYING);
            if (isPlaying.load())
            {
                auto* first = serverToClient.getChannel (0);
                playPositionMs.store (-float ((first != nullptr ? first->entries() : 0) * 1000.0 / sampleRate.load()));
            }
            firstReturnTime.store (0);
            firstReturnSeen.store (false);
            transitions.push (TransitionQueue::Kind::audioCmd, ClientAudio::msg_audio_cmd::GO);
            rtdStartTime.store (juce::Time::getMillisecondCounter());
        }
    }
    else
    {
        if (isPlaying.load())
            playPositionMs.store (playPositionMs.load() + float (blockSize.load() * 1000.0 / sampleRate.load()));
        if (const auto returned = firstReturnTime.exchange (0); returned != 0)
        {
            const int rtd = std::max (5, int (returned - rtdStartTime.load()));
            if (auto* probe = audioPing.load())
                rtdDelayMs.store (probe->addRoundTrip (rtd));
            transitions.push (TransitionQueue::Kind::roundTripMeasured, rtd);
        }
    }

    bool underflow = false;
    if (bufferState.load() == CLIENT_PLAYING)
    {
        const int d = sampleCounter - samplesToBuffer;
        if (d > 0 && d <= n)
        {
            underflow = playOut (buffer, n, d);
            sampleCounter -= d;
        }
        watchPlayoutDebt (n, send && ! isSilenceRunning());
    }
    else
    {
        buffer.clear();
    }

    if (bouncing)
        buffer.clear();
    if (delayLine != nullptr)
    {
        if (bypassed)
            delayLine->pull (buffer, n);
        else
            delayLine->discard (n);
    }
    if (underflow)
        ++underflowBlocks;
    localUnderflow.store (underflow && ! isGraceRunning() && ! bouncing);
    if (isSilenceRunning())
        buffer.clear();
}

void Session::appendToPlayout (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int inputs = std::min (numInputChannels.load(), buffer.getNumChannels());
    if (inputs <= 0 || n <= 0)
        return;
    std::unique_lock<std::mutex> appends (serverToClient.getLock(), std::try_to_lock);
    if (appends.owns_lock() && flushPlayoutAppends (true))
    {
        serverToClient.pushInputLocked (buffer.getArrayOfReadPointers(), inputs, numOutputChannels.load(), n);
        return;
    }
    // The lock is taken (a packet or a reading being appended): the block
    // waits here, in order, for a later block to append it. It is played
    // only a delay later, so a late append keeps its place on the timeline.
    ++deferredAppends;
    const int kept = std::min (std::min (inputs, spillChannels), spillInputs > 0 ? spillInputs : inputs);
    spillInputs = kept;
    const int room = spillCapacity - spillSamples;
    const int take = std::min (room, n);
    for (int c = 0; c < kept; ++c)
        std::copy_n (buffer.getReadPointer (c), take, spill.data() + std::size_t (c * spillCapacity + spillSamples));
    spillSamples += take;
    lostAppendSamples += n - take;
}

bool Session::flushPlayoutAppends (bool alreadyLocked) noexcept
{
    if (spillSamples == 0 && pendingZeros == 0)
        return true;
    std::unique_lock<std::mutex> appends (serverToClient.getLock(), std::defer_lock);
    if (! alreadyLocked && ! appends.try_lock())
        return false;
    static const std::array<float, 1024> zeros {};
    for (int c = 0; c < serverToClient.getNumChannels(); ++c)
    {
        auto* chan = serverToClient.getChannel (c);
        for (int left = pendingZeros; left > 0; left -= int (zeros.size()))
            chan->pushSamples (zeros.data(), std::min (left, int (zeros.size())));
    }
    pendingZeros = 0;
    if (spillSamples > 0)
    {
        const float* channels[spillChannels] {};
        for (int c = 0; c < spillInputs; ++c)
            channels[c] = spill.data() + std::size_t (c * spillCapacity);
        serverToClient.pushInputLocked (channels, spillInputs, numOutputChannels.load(), spillSamples);
        spillSamples = 0;
        spillInputs = 0;
    }
    return true;
}

bool Session::playOut (juce::AudioBuffer<float>& buffer, int n, int d)
{
    // The audio thread is the rings' only reader: no lock, also near the
    // end of a ring. A ring that runs short skips the samples its silence
    // stood for at its next play-out, whenever they were appended.
    bool underflow = false;
    const int channels = std::min (serverToClient.getNumChannels(), buffer.getNumChannels());
    // The silence of a re-centring plays first and leaves the rings alone:
    // the audio that belongs after it gathers there meanwhile.
    const int held = std::min (playoutHold, d);
    if (held > 0)
    {
        for (int c = 0; c < channels; ++c)
            std::fill_n (buffer.getWritePointer (c) + (n - d), held, 0.0f);
        playoutHold -= held;
        underflow = true;
    }
    const int rest = d - held;
    if (rest <= 0)
        return underflow;
    for (int c = 0; c < channels; ++c)
    {
        auto* chan = serverToClient.getChannel (c);
        auto* out = buffer.getWritePointer (c) + (n - rest);
        underflow = chan->playout (out, rest, positionLevels, indicators.get()) || underflow;
    }
    return underflow;
}

void Session::watchPlayoutDebt (int n, bool eligible)
{
    auto* first = serverToClient.getChannel (0);
    eligible = eligible && first != nullptr && playoutHold == 0;
    const double rate = sampleRate.load();
    // Every report short and its queue empty after a host pause: the server
    // played on until the pause reached it, and now drops what arrives as
    // fast as it plays, returning silence for good.
    samplesSincePause = std::min (samplesSincePause + n, int (afterPauseSeconds * rate));
    const bool serverDry = eligible && samplesSincePause < int (afterPauseSeconds * rate) && serverUnderflow.load()
                        && clientToServer.getServerQueueHistory().latest() < 2.0 * double (blockMs.load());
    serverShortSamples = serverDry ? serverShortSamples + n : 0;
    if (serverShortSamples >= int (rate))
    {
        serverShortSamples = 0;
        debtWatchSamples = -1;
        recentrePlayout (std::max (0, first->getDropCount()));
        return;
    }
    const int debt = eligible ? first->getDropCount() : 0;
    if (debt <= 0)
    {
        debtWatchSamples = -1;
        return;
    }
    // Packets and blocks of different lengths swing the debt by a few
    // hundred samples either way; only a fall beyond that is repayment.
    const int margin = int (rate / 50.0);
    if (debtWatchSamples < 0 || debt < debtWatchLow - margin)
    {
        debtWatchSamples = 0;
        debtWatchLow = debt;
        return;
    }
    debtWatchLow = std::min (debtWatchLow, debt);
    debtWatchSamples += n;
    if (debtWatchSamples < int (rate))
        return;
    debtWatchSamples = -1;
    recentrePlayout (debt);
}

void Session::recentrePlayout (int debt)
{
    // As at a transport stop, half the difference of the two ends' buffers
    // moves to the client, the silence owed counting as a fill below zero.
    // The latest readings: the debt is younger than most of the history.
    const double rate = sampleRate.load();
    const double delay = delayMs.load();
    auto* first = serverToClient.getChannel (0);
    const double up = clientToServer.getServerQueueHistory().latest();
    const double down = first->getFillHistory().latest() - double (debt) * 1000.0 / rate;
    const float limit = float (std::abs (delay));
    const float f = std::clamp (float (std::min (delay, up) - std::min (delay, down)), -limit, limit);
    const auto amount = BalanceAmount::of (f, rate, transmitSampleRate.load());
    if (amount.hostSamples == 0)
        return;
    for (int i = 0; i < clientToServer.getNumChannels(); ++i)
        transitions.push (TransitionQueue::Kind::modifyQueueSize, i, 0, 0, amount.serverDeltaMs);
    if (amount.hostSamples < 0)
    {
        // The server gains zeros ahead of what it holds and repays its own
        // debt with them; as many returned samples are thrown away here, of
        // the silence it sends until the change reaches it.
        for (int c = 0; c < serverToClient.getNumChannels(); ++c)
            serverToClient.getChannel (c)->addDropCount (-amount.hostSamples);
        transitions.push (TransitionQueue::Kind::playoutRecentred, debt, 0, 0, amount.serverDeltaMs);
        return;
    }
    // The server's queue loses its head when the change reaches it; what it
    // sent before then still arrives first and would play that much late.
    // Up to a delay of the next returned audio is thrown away, and silence
    // stands for it and for the samples the server skips.
    const int allowance = latencySamples.load();
    for (int c = 0; c < serverToClient.getNumChannels(); ++c)
        serverToClient.getChannel (c)->addDropCount (allowance);
    playoutHold = amount.hostSamples + allowance;
    transitions.push (TransitionQueue::Kind::playoutRecentred, debt, playoutHold, 0, amount.serverDeltaMs);
}

void Session::reflowAudio()
{
    using Kind = TransitionQueue::Kind;
    const int latency = int (delayMs.load() * sampleRate.load() / 1000.0);
    latencySamples.store (latency);
    samplesToBuffer = latency;
    sampleCounter = 0;
    bufferState.store (CLIENT_BUFFERING);
    playingStatusTicks.store (0);
    audioPaused.store (AudioPause::none);
    codecReceived.store (false);
    sendOverflowPosted.store (false);
    // The ARM names the capture set whose stream it starts.
    transitions.push (Kind::audioCmd, ClientAudio::msg_audio_cmd::ARM, 0, 0, 0.0,
                      double (clientToServer.fillingSequence()));
    transitions.push (Kind::clientInfo);
    // The format the running link was built with, taken whole.
    transitions.push (Kind::setCodec, std::int32_t (linkFormat.codecType), std::int32_t (linkFormat.bitDepth),
                      std::int32_t (linkFormat.bitRate), linkFormat.sampleRate);
    silenceUntilMs.store (0);
    serverToClient.drain();
    spillSamples = 0;
    pendingZeros = 0;
    playoutHold = 0;
    debtWatchSamples = -1;
    serverShortSamples = 0;
    samplesSincePause = std::numeric_limits<int>::max() / 2;
    reflowPending.store (false);
    transitions.push (Kind::reflowed, samplesToBuffer);
}

void Session::armStream (std::uint64_t captureSequence)
{
    // The server's ARM clears what it has received: a packet of an older
    // capture set queued after the ARM would begin the new stream with stale
    // audio, one of the new set queued before it would be lost. So "CTS"
    // lets go of the older sets first, and sends the new one's packets only
    // once the ARM is queued, even when queuing it fails.
    if (! clientToServer.releaseOlderSets (captureSequence, armReleaseWaitMs))
        log ("C->S, older capture still held at arm");
    struct ArmAfter
    {
        ClientToServer& capture;
        std::uint64_t sequence;
        ~ArmAfter() { capture.armThrough (sequence); }
    } armAfter { clientToServer, captureSequence };
    sendAudioCmd (ClientAudio::msg_audio_cmd::ARM, 0.0);
}

void Session::cakewalkReset()
{
    // Reached inside a block: the rebuild runs on the "Session" thread and
    // the block that takes the new link reflows.
    transitions.push (TransitionQueue::Kind::blockReset, 0);
    requestLinkRebuild();
    transitions.push (TransitionQueue::Kind::blockReset, 1);
}

void Session::updatePlayHead()
{
    auto* playHead = processor.getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;
    isPlaying.store (isStandalone ? standalonePlaying.load() : position->getIsPlaying());
    const auto samples = position->getTimeInSamples();
    if (! samples.hasValue())
        return;
    const auto p = *samples;
    const bool playing = isPlaying.load();
    if (playing && ! wasPlaying)
        startPlayback (p);
    else if (! playing && wasPlaying)
        stopPlayback();
    lastPlayPosition = p;
    wasPlaying = playing;
}

int Session::getPlaybackLead() const
{
    const int latency = latencySamples.load();
    const double rate = sampleRate.load();
    const int block = std::max (1, blockSize.load());
    int t = latency / 2;
    if (fileStore->isBouncing())
        t = std::min (latency, t + int ((2.0 * connDelayMs.load() + 220.0) * rate / 1000.0));
    else if (const auto* probe = audioPing.load())
        t = t + int ((probe->meanRoundTrip.load() * 0.5 + probe->rackProcessingDelayMs.load()) * rate / 1000.0);
    t -= t % block;
    const int m = samplesToBuffer - block;
    if (t > m)
        t = m - (m % block);
    return std::max (t, block);
}

void Session::startPlayback (std::int64_t p)
{
    using Kind = TransitionQueue::Kind;
    if (connectionState.load() == 0)
    {
        silenceUntilMs.store (0);
        return;
    }
    const auto back = lastPlayPosition - p;
    const double positionMs = isStandalone ? standaloneStartMs.load()
                                           : double (p + getPlaybackLead()) * 1000.0 / sampleRate.load();
    transitions.push (Kind::startPlayback, syncToDaw.load() ? 1 : 0, 0, 0, positionMs, double (back));
    transitions.push (Kind::playbackStatus, 1);
    playPositionMs.store (0.0f);
    if (hostNeedsBlockReset)
        cakewalkReset();

    audioUsesLiveUpload.store (true);
    if (auto* upload = liveUpload.load())
    {
        const int latency = latencySamples.load();
        // The upload's thread reads the frames to add or drop once it sees
        // the start position: they are stored first.
        if (hostIsLogic && latency > 0)
        {
            const int h = std::min (int (sampleRate.load()), latency);
            upload->setSilenceFrames (h);
            upload->setStartPosition (p - h);
        }
        else if (back > 0 && back < latency)
        {
            upload->setSkipFrames (int (back));
            upload->setStartPosition (lastPlayPosition);
        }
        else
        {
            upload->setStartPosition (p);
        }
    }
    audioUsesLiveUpload.store (false);
}

void Session::stopPlayback()
{
    using Kind = TransitionQueue::Kind;
    silenceUntilMs.store (nowMs() + std::int64_t (3.0 * delayMs.load()));
    if (connectionState.load() == 0)
        return;
    audioUsesLiveUpload.store (true);
    if (auto* upload = liveUpload.load())
        upload->setFinished();
    audioUsesLiveUpload.store (false);

    // STOP_PLAYBACK first, then the balancing that follows from it.
    transitions.push (Kind::stopPlayback);
    const bool balance = playingStatusTicks.load() > 10 && ! fileStore->isBouncing();
    if (balance)
        balanceOnStop();
    transitions.push (Kind::playbackStatus, 0);
    if (balance)
        transitions.push (Kind::roundTripSaved, rtdDelayMs.load());
    playingStatusTicks.store (0);
    playPositionMs.store (0.0f);
}

void Session::balanceOnStop()
{
    const double delay = delayMs.load();
    const double up = clientToServer.getServerQueueHistory().mean();
    auto* first = serverToClient.getChannel (0);
    const double down = first != nullptr ? first->getFillHistory().mean() : 0.0;
    const float limit = 0.3f * float (std::abs (delay));
    const float f = std::clamp (float (std::min (delay, up) - std::min (delay, down)), -limit, limit);

    const auto amount = BalanceAmount::of (f, sampleRate.load(), transmitSampleRate.load());
    for (int i = 0; i < clientToServer.getNumChannels(); ++i)
        transitions.push (TransitionQueue::Kind::modifyQueueSize, i, 0, 0, amount.serverDeltaMs);

    const int k = amount.hostSamples;
    if (k < 0)
    {
        for (int c = 0; c < serverToClient.getNumChannels(); ++c)
            serverToClient.getChannel (c)->addDropCount (-k);
    }
    else if (k > 0)
    {
        // Appended under the set's lock when it is free, else by a later block.
        pendingZeros += k;
        flushPlayoutAppends (false);
    }
}

double Session::getDownlinkFillMs()
{
    // The audio thread swaps the set under this lock.
    std::lock_guard<std::mutex> g (serverToClient.getLock());
    auto* first = serverToClient.getChannel (0);
    return first != nullptr ? first->getFillHistory().latest() : 0.0;
}

//==============================================================================
// Senders

void Session::setFormat (int format)
{
    const int old = userSettings.getIntValue ("format");
    if (format == old)
        return;
    log ("set codec, old: " + juce::String (old) + ", new: " + juce::String (format));
    userSettings.setValue ("format", format);
    applyStreamFormat (userSettings.getFormat());
    if (connectionState.load() == 2)
        post ([this] { reset (true); });
}

void Session::setDelaySize (int delaySize)
{
    const int old = userSettings.getIntValue ("delaySize");
    if (delaySize == old)
        return;
    log ("set delay, old: " + juce::String (old) + ", new: " + juce::String (delaySize));
    userSettings.setValue ("delaySize", delaySize);
    delayMs.store (userSettings.getDelayMs());
    latencySamples.store (int (delayMs.load() * sampleRate.load() / 1000.0));
    if (connectionState.load() != 1)
        post ([this] { reset (true); });
}

void Session::setSyncToHost (bool sync)
{
    syncToDaw.store (sync);
    connDelayMs.store (sync ? userSettings.getIntValue ("connDelayMs") : 0);
}

void Session::setFileSourceChannel (int channel, bool fromFile)
{
    if (channel >= 0 && channel < maxFileSourceChannels)
        fileSourceChannels[std::size_t (channel)].store (fromFile);
}

void Session::startAudioStreamSend()
{
    auto token = alive;
    // The upload posts its completion to the message thread itself; only
    // the completion of the upload still running may end it.
    auto upload = fileStore->createLiveUpload (sampleRate.load(), numInputChannels.load(), [this, token] (int id) {
        if (token->load() && liveUploadOwner != nullptr && liveUploadOwner->getTransferId() == id)
            finishAudioStreamSend();
    });
    if (upload == nullptr)
    {
        log ("live upload, not available");
        return;
    }
    finishAudioStreamSend();
    liveUploadOwner = std::move (upload);
    liveUpload.store (liveUploadOwner.get());
}

void Session::finishAudioStreamSend()
{
    if (liveUploadOwner == nullptr)
        return;
    {
        std::lock_guard<std::mutex> g (textLock);
        liveUploadName = liveUploadOwner->getFileName();
    }
    liveUploadPendingCount.store (sender->countQueuedFileData());
    liveUploadQueueSeenMs.store (nowMs());
    liveUploadDraining.store (true);
    // Withdrawn from the audio thread first; it is deleted here, once the
    // audio thread no longer uses it.
    liveUpload.store (nullptr);
    while (audioUsesLiveUpload.load())
        std::this_thread::yield();
    liveUploadOwner.reset();
}

void Session::clearLiveUploadName()
{
    {
        std::lock_guard<std::mutex> g (textLock);
        liveUploadName.clear();
    }
    liveUploadPendingCount.store (0);
    liveUploadDraining.store (false);
}

void Session::endLiveUploadDelivery (const juce::String& why)
{
    if (! liveUploadDraining.load())
        return;
    log ("live upload, " + getLiveUploadName() + " no longer watched (" + why + "), streaming resumes");
    clearLiveUploadName();
}

void Session::checkLiveUploadDelivery()
{
    if (! liveUploadDraining.load())
        return;
    const auto now = nowMs();
    if (sender->countQueuedFileData() > 0)
        liveUploadQueueSeenMs.store (now);
    else if (now - liveUploadQueueSeenMs.load() > options.liveUploadDeliveryMs)
        endLiveUploadDelivery ("the server did not list it within " + juce::String (options.liveUploadDeliveryMs) + " ms");
}

void Session::setChannelFileNames (const juce::StringArray& names)
{
    // One entry per playback channel, whatever the caller handed over.
    juce::StringArray slots (names);
    if (slots.size() != maxFileSourceChannels)
        log ("channel file names: " + juce::String (slots.size()) + " names for "
             + juce::String (maxFileSourceChannels) + " channels");
    slots.removeRange (maxFileSourceChannels, slots.size());
    while (slots.size() < maxFileSourceChannels)
        slots.add ({});
    {
        std::lock_guard<std::mutex> g (textLock);
        channelFileNames = slots;
    }
    // The panels that label their channels read this copy on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        channelNames = slots;
    else
        onMessageThread ([this, slots] { channelNames = slots; });
}

juce::StringArray Session::getChannelFileNames() const
{
    std::lock_guard<std::mutex> g (textLock);
    return channelFileNames;
}

juce::String Session::getLiveUploadName() const
{
    std::lock_guard<std::mutex> g (textLock);
    return liveUploadName;
}

//==============================================================================
// Server maps

PositionLevels Session::getPositionLevels (int position) const
{
    if (! positionLevels.isKnown (position))
        return {};
    auto levels = positionLevels.get (position);
    if (isPlaying.load() || fileStore->isBouncing())
        return levels;
    PositionLevels idle;
    idle.hasAnalog = levels.hasAnalog;
    return idle;
}
}
