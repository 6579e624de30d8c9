// The audio block engine of the session: block format, reset and reflow of
// the link, the block itself, playback start and stop with balancing, and the
// live upload fed from the audio thread.
#include "Session.h"

#include "MessageIds.h"
#include "ParameterState.h"
#include "SessionIndicators.h"
#include "SessionTables.h"
#include "BalanceAmount.h"
#include "RackModel.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <thread>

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

void Session::reset (bool clearQueuedAudio)
{
    if (clearQueuedAudio)
        sender->clearAudio();
    if (numOutputChannels.load() == 0 || sampleRate.load() == 0.0)
        return;

    // Settings are read here, never on the audio thread.
    applyStreamFormat (userSettings.getFormat());
    const double rate = sampleRate.load();
    const int latency = int (delayMs.load() * rate / 1000.0);
    const int inputs = numInputChannels.load();

    // Everything that allocates is built before the locks are taken.
    auto cts = ClientToServer::buildChannels (inputs, rate, transmitSampleRate.load(), codecType.load(),
                                              codecDepth.load(), codecBitRate.load());
    auto stc = buildServerToClient();
    auto freshDelay = std::make_unique<DelayLine> (inputs, latency);

    {
        std::lock_guard<std::mutex> receive (receiveLock);
        std::lock_guard<std::mutex> audio (audioLock);
        bufferState.store (CLIENT_BUFFERING);
        codecReceived.store (false);
        localUnderflow.store (false);
        serverUnderflow.store (false);
        graceUntilMs.store (nowMs() + options.graceMs);
        latencySamples.store (latency);
        latencyChangePending.store (hostIsCubase);
        clientToServer.install (sender, cts);
        serverToClient.install (stc);
        std::swap (delayLine, freshDelay);
        delayLineEmptied = false;
        blockMs.store (std::ceil (float (blockSize.load()) * 1000.0f / float (rate)));
        bounceRunning.store (false);
        linkRebuildPending.store (false);
        reflowPending.store (true);
    }

    if (! hostIsCubase)
        reportLatency();
    if (! shuttingDown.load())
        juce::HighResolutionTimer::startTimer (std::max (1, int (blockMs.load()) * options.pauseBlocks));
    sendActionMessage (sessionResetMessage);
    log ("reset, delayMs: " + juce::String (delayMs.load()) + ", sampleRate: " + juce::String (rate)
         + ", transmitSampleRate: " + juce::String (transmitSampleRate.load()));
    log ("reset, type: " + juce::String (codecType.load()) + ", depth: " + juce::String (codecDepth.load())
         + ", rate: " + juce::String (codecBitRate.load()));
    sendClientInfo();
    sendSetCodec();
}

ServerToClientChans::ChannelSet Session::buildServerToClient() const
{
    ServerToClientChans::ChannelSet fresh;
    static const std::array<float, 4096> zeros {};
    for (int i = 0; i < numOutputChannels.load(); ++i)
    {
        auto chan = std::make_shared<ServerToClientChan> (sampleRate.load(), transmitSampleRate.load(), codecType.load(),
                                                          codecDepth.load(), codecBitRate.load());
        // Touch every page of the ring before the audio thread reads it.
        for (int n = 0; n < ServerToClientChan::ringSize; n += int (zeros.size()))
            chan->pushSamples (zeros.data(), int (zeros.size()));
        chan->drain();
        fresh.push_back (std::move (chan));
    }
    return fresh;
}

void Session::reportLatency()
{
    const int latency = latencySamples.load();
    if (processor.getLatencySamples() != latency)
        processor.setLatencySamples (latency);
}

void Session::requestLinkRebuild()
{
    if (linkRebuildPending.exchange (true))
        return;
    post ([this] { rebuildLink(); });
}

void Session::rebuildLink()
{
    auto cts = ClientToServer::buildChannels (numInputChannels.load(), sampleRate.load(), transmitSampleRate.load(),
                                              codecType.load(), codecDepth.load(), codecBitRate.load());
    auto stc = buildServerToClient();
    std::lock_guard<std::mutex> receive (receiveLock);
    std::lock_guard<std::mutex> audio (audioLock);
    bufferState.store (CLIENT_BUFFERING);
    codecReceived.store (false);
    clientToServer.install (sender, cts);
    serverToClient.install (stc);
    linkRebuildPending.store (false);
    reflowPending.store (true);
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
    TimestampLogger::RealtimeThreadScope realtime;
    std::lock_guard<std::mutex> audio (audioLock);
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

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

    if (fileStore->isBouncing())
        bounceRunning.store (true);
    const bool bouncing = bounceRunning.load();
    if (audioPaused.load() && ! bouncing)
    {
        audioPaused.store (false);
        log ("audio resume");
        sendAudioCmd (ClientAudio::msg_audio_cmd::RESUME, 0.0);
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

    lastBlockTimeMs.store (nowMs());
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
        if (! clientToServer.push (buffer) && ! sendOverflowPosted.exchange (true))
            post ([this] {
                log ("error, send queue full");
                closeConnection();
            });
    }
    else
    {
        const int channels = std::min (buffer.getNumChannels(), int (maxFileSourceChannels));
        if (! blockClear)
            for (int i = 0; i < channels; ++i)
                if (fileSourceChannels[std::size_t (i)].load())
                    buffer.clear (i, 0, n);
        serverToClient.pushInput (buffer.getArrayOfReadPointers(), std::min (numInputChannels.load(), buffer.getNumChannels()),
                                  numOutputChannels.load(), n);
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
            sendAudioCmd (ClientAudio::msg_audio_cmd::GO, 0.0);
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
            if (ping != nullptr)
                rtdDelayMs.store (ping->addRoundTrip (rtd));
            log ("measured rtd: " + juce::String (rtd) + " ms");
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

bool Session::playOut (juce::AudioBuffer<float>& buffer, int n, int d)
{
    bool underflow = false;
    const int channels = std::min (serverToClient.getNumChannels(), buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        auto* chan = serverToClient.getChannel (c);
        auto* out = buffer.getWritePointer (c) + (n - d);
        // Near the end of the ring an append may land between the silence
        // and its repayment; the set's lock keeps them apart. The steady
        // path, with the ring well filled, takes no lock.
        std::unique_lock<std::mutex> appends (serverToClient.getLock(), std::defer_lock);
        if (chan->entries() < d + ServerToClientChan::minimumEntries)
            appends.lock();
        const bool silent = chan->playout (out, d, positionLevels, indicators.get());
        if (silent)
        {
            if (! appends.owns_lock())
                appends.lock();
            chan->discardRemainder();
        }
        underflow = underflow || silent;
    }
    return underflow;
}

void Session::reflowAudio()
{
    const int latency = int (delayMs.load() * sampleRate.load() / 1000.0);
    latencySamples.store (latency);
    samplesToBuffer = latency;
    sampleCounter = 0;
    bufferState.store (CLIENT_BUFFERING);
    playingStatusTicks.store (0);
    audioPaused.store (false);
    codecReceived.store (false);
    sendOverflowPosted.store (false);
    sendAudioCmd (ClientAudio::msg_audio_cmd::ARM, 0.0);
    sendClientInfo();
    sendSetCodec();
    silenceUntilMs.store (0);
    serverToClient.drain();
    reflowPending.store (false);
    log ("reflowAudio, samplesToBuffer: " + juce::String (samplesToBuffer) + ", bufferState: CLIENT_BUFFERING");
}

void Session::cakewalkReset()
{
    // Reached inside a block, which holds the audio lock: the rebuild runs
    // on the "Session" thread with the locks in their usual order, and the
    // reflow follows at the start of the block after it.
    log ("Session::cakewalkReset() start");
    requestLinkRebuild();
    log ("Session::cakewalkReset() end");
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
    else if (ping != nullptr)
        t = t + int ((ping->meanRoundTrip.load() * 0.5 + ping->rackProcessingDelayMs.load()) * rate / 1000.0);
    t -= t % block;
    const int m = samplesToBuffer - block;
    if (t > m)
        t = m - (m % block);
    return std::max (t, block);
}

void Session::startPlayback (std::int64_t p)
{
    if (connectionState.load() == 0)
    {
        silenceUntilMs.store (0);
        return;
    }
    const auto back = lastPlayPosition - p;
    log ("backoff, ms: " + juce::String (float (double (back) * 1000.0 / sampleRate.load())) + ", samples: "
         + juce::String (back));
    post ([this] {
        juce::MultiTimer::stopTimer (idleTimer);
        juce::MultiTimer::stopTimer (userIdleTimer);
        sendPlaybackStatus (true);
    });
    const double positionMs = isStandalone ? standaloneStartMs.load()
                                           : double (p + getPlaybackLead()) * 1000.0 / sampleRate.load();
    sendStartPlayback (positionMs, syncToDaw.load());
    playPositionMs.store (0.0f);
    if (hostNeedsBlockReset)
        cakewalkReset();

    audioUsesLiveUpload.store (true);
    if (auto* upload = liveUpload.load())
    {
        const int latency = latencySamples.load();
        if (hostIsLogic && latency > 0)
        {
            const int h = std::min (int (sampleRate.load()), latency);
            upload->setStartPosition (p - h);
            upload->setSilenceFrames (h);
        }
        else if (back > 0 && back < latency)
        {
            upload->setStartPosition (lastPlayPosition);
            upload->setSkipFrames (int (back));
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
    silenceUntilMs.store (nowMs() + std::int64_t (3.0 * delayMs.load()));
    if (connectionState.load() == 0)
        return;
    audioUsesLiveUpload.store (true);
    if (auto* upload = liveUpload.load())
        upload->setFinished();
    audioUsesLiveUpload.store (false);

    const bool balance = playingStatusTicks.load() > 10 && ! fileStore->isBouncing();
    if (balance)
        balanceOnStop();
    const int rtd = rtdDelayMs.load();
    post ([this, balance, rtd] {
        sendPlaybackStatus (false);
        if (balance)
        {
            // user.xml is rewritten here, never on the audio thread.
            userSettings.setValue ("rtdDelayMs", rtd);
            log ("filtered rtd: " + juce::String (rtd) + " ms");
        }
    });
    sendStopPlayback();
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
        sendModifyQueueSize (i, amount.serverDeltaMs);

    const int k = amount.hostSamples;
    if (k == 0)
        return;
    std::lock_guard<std::mutex> appends (serverToClient.getLock());
    for (int c = 0; c < serverToClient.getNumChannels(); ++c)
    {
        auto* chan = serverToClient.getChannel (c);
        if (k < 0)
        {
            chan->addDropCount (-k);
            continue;
        }
        static const std::array<float, 1024> zeros {};
        for (int left = k; left > 0; left -= int (zeros.size()))
            chan->pushSamples (zeros.data(), std::min (left, int (zeros.size())));
    }
}

double Session::getDownlinkFillMs()
{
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
    liveUploadDraining.store (true);
    liveUploadPendingCount = sender->countQueuedFileData();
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
    liveUploadPendingCount = 0;
    liveUploadDraining.store (false);
}

void Session::setChannelFileNames (const juce::StringArray& names)
{
    std::lock_guard<std::mutex> g (textLock);
    channelFileNames = names;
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
