#include "Session.h"

#include "EmptyFileStore.h"
#include "MessageIds.h"
#include "ParameterState.h"
#include "SessionTables.h"
#include "WebJobs.h"
#include "BalanceAmount.h"
#include "CreditPricing.h"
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
using Id = ClientAudio::msg_base;

constexpr std::int64_t oneDayMs = 86400000;

std::int64_t nowMs()
{
    return juce::Time::currentTimeMillis();
}

template <typename Member>
const Member& memberOr (bool present, const Member& member)
{
    return present ? member : Member::default_instance();
}
}

// Meter readings reach the units when their audio is heard. The audio
// thread's view of the units is a snapshot that only changes under the
// audio lock.
class Session::Indicators : public ServerToClientChan::IndicatorSink
{
public:
    explicit Indicators (Session& s) : session (s) {}

    void setIndicatorValue (int equipId, int index, double value) noexcept override
    {
        if (session.audioEquip == nullptr)
            return;
        const auto it = session.audioEquip->find (equipId);
        if (it != session.audioEquip->end())
            it->second->setIndicatorValue (index, value);
    }

private:
    Session& session;
};

//==============================================================================
Session::Session (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& store, SessionOptions opts)
    : juce::Thread ("Session"),
      AudioParameter (store),
      options (std::move (opts)),
      alive (std::make_shared<std::atomic<bool>> (true)),
      processor (p),
      parameterState (store),
      connection (*this)
{
    workGuard.emplace (jobs.get_executor());
    sender = std::make_shared<Sender> (connection, &jobs, options.senderWatchdogMs);
    fileStore = options.fileStoreFactory ? options.fileStoreFactory (sender, userSettings) : nullptr;
    if (fileStore == nullptr)
        fileStore = std::make_unique<EmptyFileStore>();
    indicators = std::make_unique<Indicators> (*this);
    audioEquip = std::make_shared<const std::map<int, std::shared_ptr<Equip>>>();

    juce::Logger::setCurrentLogger (&logger);
    logger.applyLogSettings (userSettings.getValue ("logToFile"), userSettings.getValue ("logFileName"));

    {
        const juce::PluginHostType host;
        hostDescription = host.getHostDescription();
        const auto path = juce::PluginHostType::getHostPath().toLowerCase();
        hostNeedsBlockReset = path.contains ("cakewalk") || host.isProTools() || host.isWavelab();
        hostIsCubase = host.isCubase();
        hostIsLogic = host.isLogic();
    }

    startThread();

    delayMs.store (userSettings.getDelayMs());
    applyStreamFormat (userSettings.getFormat());
    connectionState.store (0);
    isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    idleRemovalDeadline.store (nowMs() + oneDayMs);
    userIdleDeadline.store (nowMs() + oneDayMs);
    connDelayMs.store (6);
    rtdDelayMs.store (40);
    latencySamples.store (int (delayMs.load() * sampleRate.load() / 1000.0));

    rackTree = juce::ValueTree ("rack");
    layoutDocument = std::make_unique<juce::XmlElement> ("top");
    for (auto* child : { "RackA", "RackB", "schedule" })
        layoutDocument->createNewChildElement (child);

    if (options.onStartup)
    {
        auto token = alive;
        webJobs.addJob ([this, token] {
            if (token->load())
                options.onStartup (*this);
        });
    }
    log ("session created");
}

Session::~Session()
{
    log ("~session started");
    shuttingDown.store (true);
    alive->store (false);
    stopAllTimers();
    webJobs.removeAllJobs (true, 4000);

    signalThreadShouldExit();
    workGuard.reset();
    jobs.stop();
    for (int waited = 0; isThreadRunning() && waited < 1000; waited += 2)
        juce::Thread::sleep (2);
    if (isThreadRunning())
        log ("thread " + getThreadName() + " did not exit!");
    // A job that ran meanwhile (a reset) may have started a timer again; none
    // may tick into a session that is being taken apart.
    stopAllTimers();

    connection.disconnect();
    sender->setConnected (false);
    sender->stop();
    // "CTS" logs through this session's logger, which goes before the
    // members do: no thread may still be writing to it then.
    clientToServer.stop();
    finishAudioStreamSend();
    log ("session deleted");
    if (juce::Logger::getCurrentLogger() == &logger)
        juce::Logger::setCurrentLogger (nullptr);
}

void Session::log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

void Session::logFromAudioThread (const juce::String& text)
{
    TimestampLogger::RealtimeThreadScope realtime;
    log (text);
}

void Session::stopAllTimers()
{
    for (int id = statusTimer; id <= userIdleTimer; ++id)
        juce::MultiTimer::stopTimer (id);
    graceUntilMs.store (0);
    silenceUntilMs.store (0);
    juce::HighResolutionTimer::stopTimer();
}

void Session::post (std::function<void()> job)
{
    boost::asio::post (jobs, std::move (job));
}

void Session::onMessageThread (std::function<void()> fn)
{
    auto token = alive;
    juce::MessageManager::callAsync ([token, fn = std::move (fn)] {
        if (token->load())
            fn();
    });
}

//==============================================================================
// Threads and jobs

void Session::run()
{
    while (! threadShouldExit())
    {
        try
        {
            jobs.run();
            if (threadShouldExit())
                break;
            jobs.restart();
        }
        catch (const std::exception& e)
        {
            log ("session - exception: " + juce::String (e.what()));
            closeConnection();
            jobs.restart();
        }
    }
    log ("thread complete");
}

void Session::connectionMade()
{
    post ([this] { onConnectionMade(); });
}

void Session::connectionLost()
{
    const auto reason = juce::String (connection.lastError());
    post ([this, reason] {
        if (reason.isNotEmpty())
            log ("connection lost, reason: " + reason);
        onConnectionLost();
    });
}

void Session::messageReceived (std::vector<std::uint8_t>&& payload)
{
    std::string error;
    auto envelope = decodeEnvelope (payload.data(), payload.size(), &error);
    if (envelope == nullptr)
    {
        log ("received msg, discarded: " + juce::String (error));
        return;
    }
    post ([this, envelope = std::move (envelope)] { handleMessage (envelope); });
}

void Session::actionListenerCallback (const juce::String& text)
{
    post ([this, text] { onActivityMessage (text); });
}

void Session::timerCallback (int timerId)
{
    post ([this, timerId] { onTimer (timerId); });
}

void Session::startSessionTimer (int timerId, int periodMs)
{
    if (shuttingDown.load())
        return;
    juce::MultiTimer::startTimer (timerId, std::max (1, periodMs));
}

bool Session::isGraceRunning() const
{
    return nowMs() < graceUntilMs.load();
}

bool Session::isSilenceRunning() const
{
    return nowMs() < silenceUntilMs.load();
}

void Session::hiResTimerCallback()
{
    if (shuttingDown.load() || connectionState.load() == 0)
        return;
    const int period = std::max (1, int (blockMs.load()) * options.pauseBlocks);
    if (juce::HighResolutionTimer::getTimerInterval() != period)
        juce::HighResolutionTimer::startTimer (period);
    if (! codecReceived.load() || isGraceRunning())
        return;
    const auto since = nowMs() - lastBlockTimeMs.load();
    if (audioPaused.load() || float (options.pauseBlocks) * blockMs.load() > float (since))
        return;
    audioPaused.store (true);
    post ([this] { onAudioPause(); });
}

void Session::onAudioPause()
{
    log ("audio pause");
    {
        std::lock_guard<std::mutex> audio (audioLock);
        if (wasPlaying)
        {
            wasPlaying = false;
            isPlaying.store (false);
            stopPlayback();
        }
    }
    sendAudioCmd (ClientAudio::msg_audio_cmd::PAUSE, 0.0);
}

void Session::onTimer (int timerId)
{
    switch (timerId)
    {
        case statusTimer:
            sendQueueSize();
            if (isPlaying.load())
            {
                if (bufferState.load() == CLIENT_PLAYING && ! fileStore->isBouncing())
                    ++playingStatusTicks;
                restartIdleTimers();
            }
            break;
        case pingTimer:
            if (connection.isConnected() && ping != nullptr)
                ping->send();
            break;
        case idleTimer:
            onIdleRemoval();
            break;
        case userIdleTimer:
            onUserIdleTimeout();
            break;
        default:
            break;
    }
}

void Session::onActivityMessage (const juce::String& text)
{
    const auto reaction = SessionTables::activityReactionFor (text);
    if (reaction == SessionTables::ActivityReaction::stopIdleTimers)
    {
        juce::MultiTimer::stopTimer (idleTimer);
        juce::MultiTimer::stopTimer (userIdleTimer);
    }
    else if (reaction == SessionTables::ActivityReaction::restartAndReset)
    {
        restartIdleTimers();
        reset (true);
    }
    else if (reaction == SessionTables::ActivityReaction::restart)
    {
        restartIdleTimers();
    }
}

//==============================================================================
// Connection

bool Session::connectToServer (const juce::String& host, int port, int timeoutMs)
{
    if (connection.isConnected())
        connection.disconnect();
    if (connection.connectToSocket (host.toStdString(), port, timeoutMs))
        return true;
    log ("connect failed: " + juce::String (connection.lastError()));
    return false;
}

void Session::disconnectFromServer()
{
    connection.disconnect();
}

void Session::closeConnection()
{
    connection.disconnect();
}

juce::String Session::getConnectionStatusText() const
{
    std::lock_guard<std::mutex> g (textLock);
    return connectionStatusText;
}

void Session::setConnectionStatusText (const juce::String& text)
{
    std::lock_guard<std::mutex> g (textLock);
    connectionStatusText = text;
}

juce::String Session::getServerName() const
{
    std::lock_guard<std::mutex> g (textLock);
    return serverName;
}

juce::String Session::getSplashText() const
{
    std::lock_guard<std::mutex> g (textLock);
    return juce::String::fromUTF8 (splashScreen.msg().c_str());
}

void Session::onConnectionMade()
{
    log ("connection made");
    connectionState.store (1);
    serverResetTime.store (0);
    sender->start();
    sendConnectionRequest();
}

void Session::sendConnectionRequest()
{
    if (! connection.isConnected())
        return;
    const auto email = userSettings.getValue ("email");
    log ("sending conn req, email " + email + ", num input: " + juce::String (numInputChannels.load())
         + ", num output: " + juce::String (numOutputChannels.load()));

    auto envelope = makeEnvelope (Id::CONN_REQ);
    auto& req = *envelope->mutable_conn_req();
    req.set_email (email.toStdString());
    req.set_num_inputs (numInputChannels.load());
    req.set_num_outputs (numOutputChannels.load());
    req.set_api (SessionTables::pluginFormatName (int (processor.wrapperType)));
    req.set_host (hostDescription.toStdString());
    req.set_version (versionCode);
    req.set_plugin_name ("Rackweave");
    req.set_protocol_version (protocolVersion);
    {
        std::lock_guard<std::mutex> g (textLock);
        fillUserInfo (*req.mutable_user_info());
    }
    queueMessage (std::move (envelope));
}

void Session::onConnectionLost()
{
    log ("connection lost start");
    credits.store (0.0f);
    creditsPerHour.store (0.0f);
    {
        std::lock_guard<std::mutex> g (textLock);
        splashScreen.clear_msg();
        if (connectionStatusText == "Connected")
            connectionStatusText = "Not Connected";
    }
    connectionState.store (0);
    silenceUntilMs.store (0);
    juce::MultiTimer::stopTimer (statusTimer);
    juce::MultiTimer::stopTimer (pingTimer);

    if (! shuttingDown.load())
        reset (true);
    fileStore->reset();

    {
        auto fresh = ClientToServer::buildChannels (numInputChannels.load(), sampleRate.load(),
                                                    transmitSampleRate.load(), codecType.load(), codecDepth.load(),
                                                    codecBitRate.load());
        {
            std::lock_guard<std::mutex> audio (audioLock);
            clientToServer.install (sender, fresh);
        }
    }

    sendActionMessage (serverDisconnectedMessage);
    if (getLiveRack().getNumChildren() > 0)
        juce::Thread::sleep (options.rackReleaseWaitMs);

    std::shared_ptr<Ping> oldPing;
    auto oldEquip = std::make_shared<const std::map<int, std::shared_ptr<Equip>>>();
    {
        std::lock_guard<std::mutex> audio (audioLock);
        oldPing = std::move (ping);
        std::swap (audioEquip, oldEquip);
    }
    {
        std::lock_guard<std::mutex> maps (serverMapsLock);
        equipMap.clear();
        chainMap.clear();
        sender->setConnected (false);
        sender->stop();
        log ("connection lost complete");
    }
}

//==============================================================================
// Received messages

void Session::handleMessage (const EnvelopePtr& envelope)
{
    const auto id = int (envelope->id());
    if (isLoggedOnReceipt (id))
        log ("received msg: " + juce::String (messageIdName (id)));

    const auto& e = *envelope;
    switch (envelope->id())
    {
        case Id::CONN_RSP:          handleConnectionResponse (memberOr (e.has_conn_rsp(), e.conn_rsp())); break;
        case Id::STATUS_RSP:        handleStatusResponse (memberOr (e.has_status_rsp(), e.status_rsp())); break;
        case Id::CONFIGURE:         handleConfigure (memberOr (e.has_configure(), e.configure())); break;
        case Id::SET_CODEC:         handleSetCodec (memberOr (e.has_set_codec(), e.set_codec())); break;
        case Id::INDICATOR:         handleIndicator (memberOr (e.has_indicator(), e.indicator())); break;
        case Id::AUDIO:             handleAudio (memberOr (e.has_audio(), e.audio())); break;
        case Id::QUEUE_SIZE:        handleQueueSize (memberOr (e.has_queue_size(), e.queue_size())); break;
        case Id::ERROR_MESSAGE:
        case Id::SEND_STATE:        break;
        case Id::PING_RSP:          handlePingResponse(); break;
        case Id::AUDIO_LINK_IND:    handleAudioLinkInd (memberOr (e.has_audio_link_ind(), e.audio_link_ind())); break;
        case Id::CONTROLS_ACK:      log ("received deprecated controls ack message"); break;
        case Id::SPLASH_SCREEN:     handleSplashScreen (memberOr (e.has_splash_screen(), e.splash_screen())); break;
        case Id::SERVER_RESET:      serverResetTime.store (memberOr (e.has_server_reset(), e.server_reset()).reset_time()); break;
        case Id::AUDIO_FILE_CMD:
        case Id::AUDIO_FILE_DATA:
        case Id::AUDIO_FILE_STATUS:
        case Id::AUDIO_FILE_PROPERTY:
        case Id::AUDIO_FILE_PEAKS:  fileStore->handleMessage (envelope); break;
        case Id::COMPLETE_BOUNCE:
            log ("bounce complete, resetting");
            ++bounceCompleteCount;
            reset (true);
            sendActionMessage (postBounceRestoreMessage);
            break;
        default:
            throw std::runtime_error ("unknown message id: " + std::to_string (id));
    }
}

void Session::handleConnectionResponse (const ClientAudio::msg_conn_rsp& rsp)
{
    log ("conn rsp, granted: " + juce::String (rsp.granted() ? 1 : 0) + ", num equip: " + juce::String (rsp.equips_size()));

    if (! rsp.granted())
    {
        if (const auto* text = SessionTables::refusalTextFor (rsp.info()))
            setConnectionStatusText (text);
        closeConnection();
        return;
    }

    connDelayMs.store (userSettings.getIntValue ("connDelayMs"));
    rtdDelayMs.store (std::min (userSettings.getIntValue ("rtdDelayMs"), int (delayMs.load() * 0.5)));
    log ("conn rsp, restore rtdDelayMs: " + juce::String (rtdDelayMs.load()) + " connDelayMs: "
         + juce::String (connDelayMs.load()));

    {
        auto fresh = std::make_shared<Ping> (sender);
        fresh->fillRoundTrips (rtdDelayMs.load());
        std::lock_guard<std::mutex> audio (audioLock);
        std::swap (ping, fresh);
    }

    {
        std::lock_guard<std::mutex> maps (serverMapsLock);
        equipList.clear();
        for (const auto& info : rsp.equips())
        {
            const auto shortName = juce::String::fromUTF8 (info.short_name().c_str());
            const auto model = juce::String::fromUTF8 (info.model().c_str());
            const bool lacksParameters = ! isKnownEquipment (shortName, model);
            auto equip = std::make_shared<Equip> (info, lacksParameters);
            equipMap[info.equip_id()] = equip;
            const auto at = std::find_if (equipList.begin(), equipList.end(), [&] (const auto& other) {
                return ! (other->longName.compare (equip->longName) < 0);
            });
            equipList.insert (at, equip);
        }
        for (const auto& info : rsp.chains())
            chainMap[info.chain_id()] = std::make_shared<Chain> (info, equipMap);
    }
    publishEquipIndex();
    sendActionMessage (equipListUpdatedMessage);

    connectionState.store (2);
    startSessionTimer (statusTimer, options.statusTimerMs);
    startSessionTimer (pingTimer, options.pingTimerMs);
    restartIdleTimers();

    {
        std::lock_guard<std::mutex> g (textLock);
        serverName = juce::String::fromUTF8 (rsp.server_name().c_str());
    }
    sendConfiguration();
    sendPlaybackStatus (isPlaying.load());
    juce::Thread::sleep (10);

    const int current = userSettings.getIntValue ("format");
    const int wanted = SessionTables::wantedFormatFor (getServerName(), sampleRate.load(), current);
    if (wanted != current)
        setFormat (wanted);
    else
        reset (false);

    const auto name = getServerName();
    onMessageThread ([this, name] { presetStore.selectServer (name); });
    sendActionMessage (serverConnectedMessage);
}

void Session::publishEquipIndex()
{
    auto fresh = std::make_shared<const std::map<int, std::shared_ptr<Equip>>> (equipMap);
    std::lock_guard<std::mutex> audio (audioLock);
    std::swap (audioEquip, fresh);
}

void Session::handleStatusResponse (const ClientAudio::msg_status_rsp& rsp)
{
    credits.store (rsp.credits());
    creditsPerHour.store (rsp.credit_rate());
    for (const auto& status : rsp.statuses())
        if (const auto it = equipMap.find (status.equip_id()); it != equipMap.end())
            it->second->updateStatus (status);
    for (auto& [id, chain] : chainMap)
        chain->updateStatus();
}

void Session::handleSetCodec (const ClientAudio::msg_set_codec& codec)
{
    std::lock_guard<std::mutex> receive (receiveLock);
    log ("received set codec, type: " + juce::String (codec.type()) + ", depth: " + juce::String (codec.depth())
         + ", rate: " + juce::String (codec.bit_rate()));
    codecReceived.store (true);
}

void Session::handleIndicator (const ClientAudio::msg_indicator& indicator)
{
    const auto it = equipMap.find (indicator.equip_id());
    if (it == equipMap.end())
        return;
    auto& equip = *it->second;
    if (indicator.value() == 1.99)
    {
        equip.setDisplayText (indicator.index(), juce::String::fromUTF8 (indicator.display().c_str()));
        return;
    }
    // While playing, the reading waits in the ring for its audio; one the
    // ring cannot carry (no room, an id beyond its records) shows at once.
    if (! fileStore->isBouncing() && isPlaying.load()
        && serverToClient.pushMeter (indicator.equip_id(), indicator.index(), indicator.value()))
        return;
    equip.setIndicatorValue (indicator.index(), indicator.value());
}

void Session::handleAudio (const ClientAudio::msg_audio& audio)
{
    std::lock_guard<std::mutex> receive (receiveLock);
    // Returned audio counts only while it is being played; during a transfer
    // the output comes from the delay line.
    if (bufferState.load() != CLIENT_PLAYING || connectionState.load() == 0 || ! codecReceived.load()
        || isFileStoreBusy())
        return;
    if (audio.data().empty())
        return;
    if (! firstReturnSeen.exchange (true))
        firstReturnTime.store (std::max<std::uint32_t> (1, juce::Time::getMillisecondCounter()));
    serverToClient.decode (audio.channel(), reinterpret_cast<const std::uint8_t*> (audio.data().data()),
                           audio.data().size());
    if (! codecReceived.load())
    {
        std::lock_guard<std::mutex> block (audioLock);
        serverToClient.drain();
    }
}

void Session::handleQueueSize (const ClientAudio::msg_queue_size& queue)
{
    if (isStandalone)
        return;
    const bool busy = isFileStoreBusy();
    serverUnderflow.store (queue.underflow() && ! isGraceRunning() && ! busy);
    if (queue.queue_ms_size() > 0 && ! busy)
        clientToServer.getServerQueueHistory().add (queue.queue_ms (0));
}

void Session::handleAudioLinkInd (const ClientAudio::msg_audio_link_ind& ind)
{
    if (ind.position() < 0 || ind.position() > 9)
        return;
    serverToClient.pushLevels (ind.position(), ind.level_left(), ind.level_right(), ind.clip_left(), ind.clip_right(),
                               ind.has_analog());
}

void Session::handleSplashScreen (const ClientAudio::msg_splash_screen& splash)
{
    {
        std::lock_guard<std::mutex> g (textLock);
        if (splash.show())
            splashScreen = splash;
        else
            splashScreen.clear_msg();
    }
    if (splash.reset())
        reset (true);
}

void Session::handlePingResponse()
{
    // A response after a quick reconnect may meet no probe, or a new one.
    if (ping == nullptr)
        return;
    auto& probe = *ping;
    probe.exchanges += 1;
    if (probe.exchanges > Ping::exchangesMeasured)
        return;
    probe.responseTime = juce::Time::getMillisecondCounter();
    // The first exchange also carries the connection's start-up; it is left out.
    if (probe.exchanges > 1)
        probe.responseTimes.push_back (probe.responseTime - probe.sendTime);
    if (probe.exchanges == Ping::exchangesMeasured)
    {
        const float x = probe.averageResponse() * 0.5f;
        if (std::abs (x - float (connDelayMs.load())) > 50.0f)
            reset (true);
        connDelayMs.store (int (x));
        log ("connDelayMs: " + juce::String (x));
        userSettings.setValue ("connDelayMs", connDelayMs.load());
        return;
    }
    probe.send();
}

//==============================================================================
// Audio block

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

void Session::queueMessage (EnvelopePtr envelope)
{
    if (isFileStoreBusy())
        return;
    // In a job a full queue fails the job, which ends the connection.
    if (juce::Thread::getCurrentThread() == static_cast<juce::Thread*> (this))
    {
        sender->push (std::move (envelope));
        return;
    }
    const auto id = envelope != nullptr ? int (envelope->id()) : -1;
    try
    {
        sender->push (std::move (envelope));
    }
    catch (const std::exception& e)
    {
        // No other thread may let a full queue escape: the audio thread hands
        // the loss of the link to a job, the others drop the message.
        if (TimestampLogger::isCurrentThreadRealtime())
        {
            if (! sendOverflowPosted.exchange (true))
                post ([this] {
                    log ("error, send queue full");
                    closeConnection();
                });
        }
        else
            log ("ERROR, " + juce::String (e.what()) + ", dropped: " + juce::String (messageIdName (id)));
    }
}

void Session::sendControl (int equipId, int index, double value)
{
    if (connectionState.load() < 2)
        return;
    restartIdleTimers();
    auto envelope = makeEnvelope (Id::SET_CONTROL);
    auto& m = *envelope->mutable_set_control();
    m.set_equip_id (equipId);
    m.set_control_index (index);
    m.set_value (float (value));
    queueMessage (std::move (envelope));
}

void Session::sendMidi (int equipId, const void* bytes, int length)
{
    if (connectionState.load() < 2)
        return;
    log ("send midi, equipId: " + juce::String (equipId) + ", channel: " + juce::String (0));
    auto envelope = makeEnvelope (Id::MIDI_CMD);
    auto& m = *envelope->mutable_midi_cmd();
    m.set_equip_id (equipId);
    m.set_channel (0);
    m.set_spare_int (0);
    m.set_data (std::string (static_cast<const char*> (bytes), std::size_t (std::max (0, bytes != nullptr ? length : 0))));
    queueMessage (std::move (envelope));
}

void Session::sendClientInfo()
{
    if (connectionState.load() < 2)
        return;
    auto envelope = makeEnvelope (Id::CLIENT_INFO);
    auto& m = *envelope->mutable_client_info();
    m.set_sample_rate (sampleRate.load());
    m.set_block_size (blockSize.load());
    queueMessage (std::move (envelope));
}

void Session::sendPlaybackStatus (bool playing)
{
    auto envelope = makeEnvelope (Id::PLAYBACK_STATUS);
    envelope->mutable_playback_status()->set_playing (playing);
    queueMessage (std::move (envelope));
}

void Session::sendStartPlayback (double positionMs, bool sync)
{
    auto envelope = makeEnvelope (Id::START_PLAYBACK);
    auto& m = *envelope->mutable_start_playback();
    m.set_position_ms (positionMs);
    m.set_sync_to_daw (sync);
    queueMessage (std::move (envelope));
}

void Session::sendStopPlayback()
{
    queueMessage (makeEnvelope (Id::STOP_PLAYBACK));
}

void Session::sendStartBounce (int rate, int bits, int channelFormat, int extendSecs, int fileType)
{
    auto envelope = makeEnvelope (Id::START_BOUNCE);
    auto& m = *envelope->mutable_start_bounce();
    m.set_sample_rate (rate);
    m.set_bits_per_sample (bits);
    m.set_channel_format (channelFormat);
    m.set_extend_secs (extendSecs);
    m.set_file_type (fileType);
    sender->push (std::move (envelope));
}

void Session::sendStartFileSetBounce (const juce::String& dir, int rate, int bits, int channelFormat, int extendSecs,
                                      int fileType)
{
    auto envelope = makeEnvelope (Id::START_FILE_SET_BOUNCE);
    auto& m = *envelope->mutable_start_file_set_bounce();
    m.set_file_set_dir (dir.toStdString());
    m.set_sample_rate (rate);
    m.set_bits_per_sample (bits);
    m.set_channel_format (channelFormat);
    m.set_extend_secs (extendSecs);
    m.set_file_type (fileType);
    sender->push (std::move (envelope));
}

void Session::sendCancelBounce()
{
    sender->push (makeEnvelope (Id::CANCEL_BOUNCE));
}

void Session::sendReservationCancel (int reservationId, int prodId, std::int64_t start, std::int64_t end,
                                     const juce::String& email)
{
    auto envelope = makeEnvelope (Id::RESERVATION_CANCEL);
    auto& m = *envelope->mutable_reservation_cancel();
    m.set_reservation_id (reservationId);
    m.set_prod_id (prodId);
    m.set_start_time (start);
    m.set_end_time (end);
    m.set_email (email.toStdString());
    queueMessage (std::move (envelope));
}

void Session::sendCalendarInfo (const juce::String& email, const juce::String& timeZone,
                                const std::vector<BookingItem>& items)
{
    auto envelope = makeEnvelope (Id::CALENDAR_INFO);
    auto& m = *envelope->mutable_calendar_info();
    for (const auto& item : items)
    {
        auto& r = *m.add_reservations();
        r.set_prod_id (item.prodId);
        r.set_start_time (item.startSec);
        r.set_end_time (item.endSec);
        r.set_tz (timeZone.toStdString());
        r.set_email (email.toStdString());
        r.set_cost (double (item.cost));
        r.set_time_bank_secs (item.timeBankSecs);
    }
    queueMessage (std::move (envelope));
}

void Session::sendErrorMessage (const juce::String& text)
{
    auto envelope = makeEnvelope (Id::ERROR_MESSAGE);
    envelope->mutable_error_message()->set_error_message (text.toStdString());
    queueMessage (std::move (envelope));
}

void Session::sendAudioCmd (int cmd, double value)
{
    if (connectionState.load() < 2)
        return;
    auto envelope = makeEnvelope (Id::AUDIO_CMD);
    auto& m = *envelope->mutable_audio_cmd();
    m.set_cmd (static_cast<ClientAudio::msg_audio_cmd::cmd_e> (cmd));
    m.set_delay_ms (delayMs.load());
    m.set_value (value);
    queueMessage (std::move (envelope));
    log ("sending audio cmd, cmd: " + juce::String (cmd) + ", delayMs: " + juce::String (delayMs.load()));
}

void Session::sendSetCodec()
{
    if (connectionState.load() < 2)
        return;
    // The cached format: the settings are not read on the audio thread.
    log ("sending set codec, type: " + juce::String (codecType.load()) + ", depth: " + juce::String (codecDepth.load())
         + ", rate: " + juce::String (codecBitRate.load()));
    auto envelope = makeEnvelope (Id::SET_CODEC);
    auto& m = *envelope->mutable_set_codec();
    m.set_type (codecType.load());
    m.set_depth (codecDepth.load());
    m.set_bit_rate (codecBitRate.load());
    m.set_sample_rate (transmitSampleRate.load());
    queueMessage (std::move (envelope));
}

void Session::sendQueueSize()
{
    if (connectionState.load() < 2)
        return;
    auto envelope = makeEnvelope (Id::QUEUE_SIZE);
    auto& m = *envelope->mutable_queue_size();
    for (const auto level : serverToClient.getQueueLevels())
        m.add_queue_ms (level);
    queueMessage (std::move (envelope));
}

void Session::sendModifyQueueSize (int channel, double deltaMs)
{
    if (connectionState.load() < 2)
        return;
    log ("sending modify queue size, chan: " + juce::String (channel) + ", deltaMs: " + juce::String (deltaMs));
    auto envelope = makeEnvelope (Id::MODIFY_QUEUE_SIZE);
    auto& m = *envelope->mutable_modify_queue_size();
    m.set_channel (channel);
    m.set_delta_ms (deltaMs);
    queueMessage (std::move (envelope));
}

//==============================================================================
// Settings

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

void Session::sanitiseParameterState (juce::ValueTree& state)
{
    state = ParameterState::sanitise (parameterState, state);
}

//==============================================================================
// Live upload

void Session::startAudioStreamSend()
{
    auto token = alive;
    auto upload = fileStore->createLiveUpload (sampleRate.load(), numInputChannels.load(), [this, token] (int) {
        juce::MessageManager::callAsync ([this, token] {
            if (token->load())
                finishAudioStreamSend();
        });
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

std::shared_ptr<Equip> Session::getEquip (int equipId) const
{
    std::lock_guard<std::mutex> maps (serverMapsLock);
    const auto it = equipMap.find (equipId);
    return it != equipMap.end() ? it->second : nullptr;
}

std::map<int, std::shared_ptr<Equip>> Session::getEquipMap() const
{
    std::lock_guard<std::mutex> maps (serverMapsLock);
    return equipMap;
}

std::vector<std::shared_ptr<Equip>> Session::getEquipList() const
{
    std::lock_guard<std::mutex> maps (serverMapsLock);
    return equipList;
}

std::map<int, std::shared_ptr<Chain>> Session::getChainMap() const
{
    std::lock_guard<std::mutex> maps (serverMapsLock);
    return chainMap;
}

//==============================================================================
// Rack

juce::ValueTree Session::getLiveRack() const
{
    return parameterState.state.getChildWithName ("rack");
}

juce::ValueTree Session::createRackPosition (int left, int right) const
{
    return RackModel::createRackPosition (left, right, getEquipMap());
}

void Session::sendConfiguration()
{
    // The live rack belongs to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        onMessageThread ([this] { sendConfiguration(); });
        return;
    }
    log ("sending config");
    if (connectionState.load() < 2)
        return;
    restartIdleTimers();
    const auto rack = getLiveRack();
    auto envelope = makeEnvelope (Id::CONFIGURE);
    RackModel::fillConfigure (rack, *envelope->mutable_configure());
    if (auto probe = currentPing())
        probe->rackProcessingDelayMs.store (RackModel::rackProcessingDelayMs (rack, getEquipMap()));
    queueMessage (std::move (envelope));
}

std::shared_ptr<Ping> Session::currentPing()
{
    std::lock_guard<std::mutex> audio (audioLock);
    return ping;
}

void Session::sendAudioLink (int positionIndex)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        onMessageThread ([this, positionIndex] { sendAudioLink (positionIndex); });
        return;
    }
    if (connectionState.load() < 2)
        return;
    restartIdleTimers();
    auto envelope = makeEnvelope (Id::SET_AUDIO_LINK);
    RackModel::fillAudioLink (getLiveRack(), positionIndex, *envelope->mutable_set_audio_link());
    queueMessage (std::move (envelope));
}

void Session::setBypassAll (bool bypass)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        onMessageThread ([this, bypass] { setBypassAll (bypass); });
        return;
    }
    auto rack = getLiveRack();
    for (const int position : RackModel::setBypassAll (rack, bypass))
        sendAudioLink (position);
}

void Session::handleConfigure (const ClientAudio::msg_configure& configure)
{
    log ("received config");
    onMessageThread ([this, configure] { handleConfigureOnMessageThread (configure); });
}

void Session::handleConfigureOnMessageThread (const ClientAudio::msg_configure& configure)
{
    RackModel::applyReceivedConfigure (configure, getEquipMap(), rackTree);
    sendActionMessage (receivedConfigMessage);
}

void Session::restartIdleTimers()
{
    if (fileStore->isBouncing())
    {
        juce::MultiTimer::stopTimer (idleTimer);
        juce::MultiTimer::stopTimer (userIdleTimer);
        return;
    }
    idleRemovalDeadline.store (nowMs() + options.idleRemovalMs);
    startSessionTimer (idleTimer, options.idleRemovalMs);
    if (userSettings.getValue ("enableIdleTimeout") == "yes")
    {
        const int ms = options.userIdleMs > 0 ? options.userIdleMs : userSettings.getUserTimeoutSeconds() * 1000;
        userIdleDeadline.store (nowMs() + ms);
        startSessionTimer (userIdleTimer, ms);
    }
}

void Session::onIdleRemoval()
{
    juce::MultiTimer::stopTimer (idleTimer);
    if (fileStore->isBouncing())
        return;
    onMessageThread ([this] { removeIdlePositions (false); });
}

void Session::onUserIdleTimeout()
{
    juce::MultiTimer::stopTimer (userIdleTimer);
    if (! fileStore->isBouncing() && userSettings.getValue ("enableIdleTimeout") == "yes")
        onMessageThread ([this] { removeIdlePositions (true); });
}

void Session::removeIdlePositions (bool paidUnits)
{
    auto rack = getLiveRack();
    const auto rule = paidUnits ? RackModel::IdleRule::paidUnreservedUnits : RackModel::IdleRule::freeUnits;
    if (RackModel::removeIdleUnits (rack, getEquipMap(), rule))
    {
        sendActionMessage (receivedConfigMessage);
        sendConfiguration();
    }
}

int Session::secondsUntilIdleRemoval() const
{
    if (fileStore->isBouncing() || ! juce::MultiTimer::isTimerRunning (idleTimer))
        return 86400;
    return int ((idleRemovalDeadline.load() - nowMs()) / 1000);
}

int Session::secondsUntilUserIdleTimeout() const
{
    if (fileStore->isBouncing() || ! juce::MultiTimer::isTimerRunning (userIdleTimer))
        return 86400;
    return int ((userIdleDeadline.load() - nowMs()) / 1000);
}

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

void Session::fillUserInfo (ClientAudio::msg_user_info& info) const
{
    const auto& a = accountInfo;
    info.set_auth (a.auth);
    info.set_subscriber (a.subscriber);
    info.set_recently_registered (a.recentlyRegistered);
    info.set_recent_order (a.recentOrder);
    info.set_has_credits (a.hasCredits);
    info.set_banned (a.banned);
    info.set_mac_addr (a.macAddress);
    info.set_device_id (a.deviceId.toStdString());
    info.set_ip_addr (a.ipAddr.toStdString());
    info.set_register_date (a.registerDate.toStdString());
    info.set_last_order_date (a.lastOrderDate.toStdString());
    info.set_credits (a.credits);
    for (const auto& sub : a.subscriptions)
    {
        auto& s = *info.add_subscriptions();
        s.set_name (sub.name.toStdString());
        s.set_prod_id (sub.prodId);
        s.set_var_id (sub.varId);
        for (const auto& option : sub.options)
            s.add_options (option.toStdString());
    }
    for (const auto& bank : a.timeBanks)
    {
        auto& b = *info.add_time_banks();
        b.set_prod_id (bank.prodId);
        b.set_seconds (bank.seconds);
    }
}

void Session::replaceConnectionStatusText (const juce::String& expected, const juce::String& text)
{
    std::lock_guard<std::mutex> g (textLock);
    if (connectionStatusText == expected)
        connectionStatusText = text;
}

juce::String Session::getAccountStatusText() const
{
    std::lock_guard<std::mutex> g (textLock);
    return accountStatusText;
}

void Session::setAccountStatusText (const juce::String& text)
{
    std::lock_guard<std::mutex> g (textLock);
    accountStatusText = text;
}

AccountInfo Session::getAccountInfo() const
{
    std::lock_guard<std::mutex> g (textLock);
    return accountInfo;
}

void Session::setAccountInfo (const AccountInfo& account)
{
    std::lock_guard<std::mutex> g (textLock);
    accountInfo = account;
}

//==============================================================================
// Web-service jobs on "Pool"

void Session::connectToServer()
{
    auto token = alive;
    webJobs.addJob ([this, token] {
        if (token->load())
            logInJob();
    });
}

void Session::createAccount (const juce::String& email)
{
    auto token = alive;
    webJobs.addJob ([this, token, email] {
        if (token->load())
            createAccountJob (email);
    });
}

void Session::requestServerList()
{
    auto token = alive;
    webJobs.addJob ([this, token] {
        if (token->load())
            serverListJob();
    });
}

void Session::logInJob()
{
    WebJobs::logIn (WebJobs::targetFor (*this), WebService (WebServiceConfig::fromEnvironment()));
}

void Session::createAccountJob (const juce::String& email)
{
    WebJobs::createAccount (WebJobs::targetFor (*this), WebService (WebServiceConfig::fromEnvironment()), email);
}

void Session::serverListJob()
{
    WebJobs::fetchServerList (WebJobs::targetFor (*this), WebService (WebServiceConfig::fromEnvironment()));
}

//==============================================================================
// Status line and pricing

juce::String Session::getStatusText() const
{
    CreditPricing::StatusInputs inputs;
    inputs.email = userSettings.getValue ("email");
    inputs.rack = getLiveRack();
    inputs.equipment = getEquipMap();
    inputs.nowMs = nowMs();
    inputs.credits = credits.load();
    inputs.creditsPerHour = creditsPerHour.load();
    inputs.secondsUntilIdleRemoval = secondsUntilIdleRemoval();
    inputs.secondsUntilUserIdleTimeout = secondsUntilUserIdleTimeout();
    inputs.senderExists = sender != nullptr;
    inputs.sendQueueLength = sender != nullptr ? sender->queueSize() : 0;
    return CreditPricing::statusText (inputs);
}

float Session::getCreditRate (const std::vector<std::shared_ptr<Equip>>& units) const
{
    return CreditPricing::creditRate (units, getAccountInfo());
}

float Session::getRackCreditRate (const std::vector<std::shared_ptr<Equip>>& units) const
{
    return CreditPricing::rackCreditRate (units, getLiveRack(), getEquipMap(), getAccountInfo());
}

std::vector<BookingItem> Session::getReservationCosts (const std::vector<std::shared_ptr<Equip>>& units,
                                                       std::int64_t startSec, std::int64_t endSec) const
{
    return CreditPricing::reservationCosts (units, startSec, endSec, getEquipMap(), getAccountInfo(),
                                            userSettings.getValue ("email"));
}
}
