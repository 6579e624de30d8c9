// The session's connection to its rack server: connecting and losing it, the
// dispatch of received messages and every sender.
#include "Session.h"

#include "DisplayText.h"
#include "LogText.h"
#include "MessageIds.h"
#include "ParameterState.h"
#include "SessionTables.h"
#include "BalanceAmount.h"
#include "RackModel.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace rkw
{
namespace
{
using Id = ClientAudio::msg_base;

// Picks the reference handed to a handler: the envelope's own sub-message when present, else the
// type's shared default instance. Handlers can therefore take a plain reference and need no null
// test. The reference points into the envelope, so it holds only while the envelope lives.
template <typename Member>
const Member& memberOr (bool present, const Member& member)
{
    return present ? member : Member::default_instance();
}
}

// Only queues a job. The session's state is set up later on its own thread, in onConnectionMade.
void Session::connectionMade()
{
    // On the reader's thread, the number is this connection's own.
    post ([this, number = connection.getConnectionNumber()] { onConnectionMade (number); });
}

// Splits the loss in two: the error text and the cause are captured at once, while clearing
// timers, maps and the sender waits for the job.
void Session::connectionLost()
{
    // Read before the job is queued, because a later connect attempt could put its own error in
    // place of this one.
    const auto reason = LogText::outside (connection.lastError());
    // Taken here, as the connection ends: a new connection may be asked for
    // before the job runs.
    const auto cause = closeCause.exchange (CloseCause::none);
    // Everything the job needs is captured by value, so it does not look at closeCause or the
    // connection's last error again.
    post ([this, reason, cause] {
        if (reason.isNotEmpty())
            log ("connection lost, reason: " + reason);
        onConnectionLost (cause);
    });
}

// Decodes on the calling thread and leaves the handling to a job. A frame that cannot be decoded
// is logged and dropped, and the connection stays open.
void Session::messageReceived (std::vector<std::uint8_t>&& payload)
{
    // Any frame shows the server is still there, also one that is discarded.
    lastReceivedMs.store (steadyMs());
    std::string error;
    auto envelope = decodeEnvelope (payload.data(), payload.size(), &error);
    if (envelope == nullptr)
    {
        log ("received msg, discarded: " + LogText::outside (error));
        return;
    }
    // The job owns the decoded envelope, which keeps the references handed to the handlers valid
    // until handleMessage returns.
    post ([this, envelope = std::move (envelope)] { handleMessage (envelope); });
}

// Returns true once the socket is connected. The session is not usable at that point:
// onConnectionMade moves the state to 1, and only a granted conn rsp moves it to 2.
bool Session::connectToServer (const juce::String& host, int port, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> g (textLock);
        lostStatusText.clear();
    }
    // Replacing an open connection is this side's own choice.
    if (connection.isConnected())
    {
        // Stored before disconnect, so that connectionLost finds the cause when the old connection
        // ends.
        closeCause.store (CloseCause::user);
        connection.disconnect();
    }
    // A cause left over here would make a later, unexpected loss of the new connection look like
    // the user's own choice.
    closeCause.store (CloseCause::none);
    if (connection.connectToSocket (host.toStdString(), port, timeoutMs))
        return true;
    log ("connect failed: " + LogText::outside (connection.lastError()));
    return false;
}

void Session::disconnectFromServer()
{
    // The cause is stored only when there is a connection to end. With none open, no loss would
    // follow to take it out again.
    if (connection.isConnected())
        closeCause.store (CloseCause::user);
    connection.disconnect();
}

// Uses the steady clock, so a change of the system's time cannot set off or delay a time-out. The
// value has no calendar meaning; only differences between two readings count.
std::int64_t Session::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

// Builds the status line for an unexpected loss. An empty name gives "Connection to the audio
// server lost".
juce::String Session::lostConnectionText (const juce::String& server)
{
    // The name is the server's: it must not break or reorder the status line.
    return "Connection to " + (server.isNotEmpty() ? DisplayText::escapeControls (server) : juce::String ("the audio server"))
           + " lost";
}

// Watches two different waits: in state 1 the time since the connection was made, in state 2 the
// time since the last frame of whatever kind. With a grant time-out of 10000 ms, a connection made
// at 5000 is closed by the first check at or after 15000.
void Session::checkConnectionLiveness()
{
    // Read once, so that both branches below judge the same state even if another thread changes
    // it meanwhile.
    const int state = connectionState.load();
    if (state == 0 || ! connection.isConnected())
        return;
    const auto now = steadyMs();
    if (state == 1 && now - connectionMadeMs.load() >= options.grantTimeoutMs)
    {
        log ("conn rsp, no answer within " + juce::String (options.grantTimeoutMs) + " ms, closing");
        // The cause must be in place before the close, since connectionLost takes it out and
        // onConnectionLost chooses the status text from it.
        closeCause.store (CloseCause::noGrant);
        closeConnection();
    }
    else if (const auto quiet = now - lastReceivedMs.load(); state == 2 && quiet >= options.silenceTimeoutMs)
    {
        log ("connection, nothing received for " + juce::String (quiet) + " ms, closing");
        closeCause.store (CloseCause::silent);
        closeConnection();
    }
}

// Closes without naming a cause, unlike disconnectFromServer, which marks the end as the user's.
// Callers here store closeCause first; otherwise the loss counts as unexpected.
void Session::closeConnection()
{
    connection.disconnect();
}

juce::String Session::getConnectionStatusText() const
{
    // The text is copied while the lock is held, so the caller's string does not change when the
    // session's thread sets a new one.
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
    // The conversion has to happen under the lock, because c_str() points into splashScreen, which
    // handleSplashScreen may replace.
    return juce::String::fromUTF8 (splashScreen.msg().c_str());
}

// Brings the session to state 1, connected but not granted. The sender has to be started before
// the connection request is queued, and the times have to be fresh before the watch timer starts.
void Session::onConnectionMade (std::uint64_t connectionNumber)
{
    log ("connection made");
    // Closes the gate in isStreamSetUpAllowed, so stream messages stay back until this
    // connection's own rack configuration has gone out.
    configurationSent.store (false);
    connectionMadeMs.store (steadyMs());
    // Silence is counted from the moment of connecting. Without this, the time of an earlier
    // connection's last frame could make the new one look silent at once.
    lastReceivedMs.store (connectionMadeMs.load());
    {
        std::lock_guard<std::mutex> g (textLock);
        lostStatusText.clear();
    }
    connectionState.store (1);
    serverResetTime.store (0);
    // Nothing of an earlier connection may wait for answers on this one.
    fileStore->reset();
    // Bound to this connection: a write of the last one that failed late
    // cannot shut it down, nor a late write reach it.
    sender->start (connectionNumber);
    sendConnectionRequest();
    // Checked often enough that either time-out ends within a tenth of itself.
    const int watchMs = std::clamp (std::min (options.grantTimeoutMs, options.silenceTimeoutMs) / 10, 10, 500);
    // The interval is a tenth of the shorter time-out, held between 10 and 500 ms: time-outs of
    // 20000 and 3000 give 300, while 20000 and 8000 give 800, cut to 500.
    startSessionTimer (connectionWatchTimer, watchMs);
}

// Introduces this client to the server: account, channel counts, plug-in format, host and protocol
// version. The answer arrives in handleConnectionResponse.
void Session::sendConnectionRequest()
{
    // The connection may have ended between the job being queued and being run.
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
        // fillUserInfo reads accountInfo without locking, so textLock is taken around the call.
        std::lock_guard<std::mutex> g (textLock);
        fillUserInfo (*req.mutable_user_info());
    }
    queueMessage (std::move (envelope));
}

// Takes the session back to state 0 in a fixed order: status text first, then state and timers,
// then the link and transfers, and the server's units last, after listeners have been told.
void Session::onConnectionLost (CloseCause cause)
{
    log ("connection lost start");
    credits.store (0.0f);
    creditsPerHour.store (0.0f);
    // Has to be read before the state is cleared below. serverName is filled in by a grant, so
    // without one it could still name an earlier server, and the general wording is used instead.
    const bool wasGranted = connectionState.load() == 2;
    {
        // Four outcomes: no grant in time and an unexpected or silent end each store a text in
        // both fields. After a refusal or the user's own disconnect only a text of exactly
        // "Connected" is replaced, which leaves a refusal's explanation standing.
        std::lock_guard<std::mutex> g (textLock);
        splashScreen.clear_msg();
        // A refusal shows its own text; an end the user chose needs no word.
        if (cause == CloseCause::noGrant)
            connectionStatusText = lostStatusText = noGrantText;
        else if (cause == CloseCause::none || cause == CloseCause::silent)
            connectionStatusText = lostStatusText = lostConnectionText (wasGranted ? serverName : juce::String());
        else if (connectionStatusText == "Connected")
            connectionStatusText = "Not Connected";
    }
    if (cause != CloseCause::user && cause != CloseCause::refused)
        log ("connection lost, not ended by the user");
    // Cleared before the slow steps below, so senders that test the state stop queuing messages
    // for a dead connection.
    connectionState.store (0);
    configurationSent.store (false);
    silenceUntilMs.store (0);
    juce::MultiTimer::stopTimer (connectionWatchTimer);
    runStatusClock (false);
    juce::MultiTimer::stopTimer (pingTimer);

    // A reset builds the whole link afresh, its capture channels for the
    // current values included; without one they are rebuilt on their own.
    const bool linkBuilt = ! shuttingDown.load() && reset (true);
    fileStore->reset();
    // The server will not list what it may not have received.
    endLiveUploadDelivery ("connection lost");

    if (! linkBuilt)
        rebuildCapture();

    // Listeners hear of the loss while the units still exist. A rack with units in it then gets
    // rackReleaseWaitMs before the index and maps are emptied; an empty rack needs no wait. The
    // sleep also holds up the jobs queued behind this one.
    sendActionMessage (serverDisconnectedMessage);
    if (getLiveRack().getNumChildren() > 0)
        juce::Thread::sleep (options.rackReleaseWaitMs);

    handPingToAudio (nullptr);
    // The audio side is given an empty index and not a null pointer, so a lookup there finds no
    // unit.
    handEquipToAudio (std::make_shared<const EquipIndex>());
    {
        // Guards the maps against readers on other threads while they are emptied.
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
    // Runs as a job, so messages are handled one at a time and a slow handler delays those behind
    // it.
    const auto id = int (envelope->id());
    if (isLoggedOnReceipt (id))
        log ("received msg: " + juce::String (messageIdName (id)));

    const auto& e = *envelope;
    // The id alone selects the handler. A message whose matching part is absent is still handled,
    // with that part's default values.
    switch (envelope->id())
    {
        case Id::CONN_RSP:          handleConnectionResponse (memberOr (e.has_conn_rsp(), e.conn_rsp())); break;
        case Id::STATUS_RSP:        handleStatusResponse (memberOr (e.has_status_rsp(), e.status_rsp())); break;
        case Id::CONFIGURE:         handleConfigure (memberOr (e.has_configure(), e.configure())); break;
        case Id::SET_CODEC:         handleSetCodec (memberOr (e.has_set_codec(), e.set_codec())); break;
        case Id::INDICATOR:         handleIndicator (memberOr (e.has_indicator(), e.indicator())); break;
        case Id::AUDIO:             handleAudio (memberOr (e.has_audio(), e.audio())); break;
        case Id::QUEUE_SIZE:        handleQueueSize (memberOr (e.has_queue_size(), e.queue_size())); break;
        // Both ids are accepted and ignored. Listing them keeps them from reaching the exception
        // in the default branch.
        case Id::ERROR_MESSAGE:
        case Id::SEND_STATE:        break;
        case Id::PING_RSP:          handlePingResponse(); break;
        case Id::AUDIO_LINK_IND:    handleAudioLinkInd (memberOr (e.has_audio_link_ind(), e.audio_link_ind())); break;
        case Id::CONTROLS_ACK:      log ("received deprecated controls ack message"); break;
        case Id::SPLASH_SCREEN:     handleSplashScreen (memberOr (e.has_splash_screen(), e.splash_screen())); break;
        case Id::SERVER_RESET:      serverResetTime.store (memberOr (e.has_server_reset(), e.server_reset()).reset_time()); break;
        // The file messages share one handler, which receives the whole envelope because it still
        // has to tell them apart.
        case Id::AUDIO_FILE_CMD:
        case Id::AUDIO_FILE_DATA:
        case Id::AUDIO_FILE_STATUS:
        case Id::AUDIO_FILE_PROPERTY:
        case Id::AUDIO_FILE_PEAKS:  fileStore->handleMessage (envelope); break;
        case Id::COMPLETE_BOUNCE:
            log ("bounce complete, resetting");
            // Counted before the reset, while the message that restores the state after the bounce
            // is sent only once the reset has returned.
            ++bounceCompleteCount;
            reset (true);
            sendActionMessage (postBounceRestoreMessage);
            break;
        default:
            // An unknown id is not passed over like a frame that cannot be decoded: the exception
            // leaves the handler and fails the job.
            throw std::runtime_error ("unknown message id: " + std::to_string (id));
    }
}

// Acts on the server's answer. A refusal sets a text and closes. A grant restores the measured
// delays, builds the units, moves to state 2, sends the rack and the playback status, and only
// then opens the gate for the stream.
void Session::handleConnectionResponse (const ClientAudio::msg_conn_rsp& rsp)
{
    log ("conn rsp, granted: " + juce::String (rsp.granted() ? 1 : 0) + ", num equip: " + juce::String (rsp.equips_size()));

    // The panels, the rack and the stream belong to the first grant: taken
    // again, the units it lacks would keep their panels and go back to the
    // server in the rack configuration.
    if (rsp.granted() && connectionState.load() == 2)
    {
        log ("conn rsp, already granted, a second grant ignored");
        return;
    }

    if (! rsp.granted())
    {
        // A null result means there is no text for this reason, and the current status text then
        // stays.
        if (const auto* text = SessionTables::refusalTextFor (rsp.info()))
            setConnectionStatusText (text);
        // With this cause, onConnectionLost keeps the refusal text and does not report a lost
        // connection.
        closeCause.store (CloseCause::refused);
        closeConnection();
        return;
    }

    connDelayMs.store (userSettings.getIntValue ("connDelayMs"));
    // The restored value may be at most half the current delay, with the fraction cut off: with
    // delayMs at 200, a saved 140 becomes 100 and a saved 80 stays 80.
    rtdDelayMs.store (std::min (userSettings.getIntValue ("rtdDelayMs"), int (delayMs.load() * 0.5)));
    log ("conn rsp, restore rtdDelayMs: " + juce::String (rtdDelayMs.load()) + " connDelayMs: "
         + juce::String (connDelayMs.load()));

    {
        auto fresh = std::make_shared<Ping> (sender);
        // Filled before it is handed over, so the audio side starts with the restored round trip
        // and not with an empty history.
        fresh->fillRoundTrips (rtdDelayMs.load());
        handPingToAudio (std::move (fresh));
    }

    {
        std::lock_guard<std::mutex> maps (serverMapsLock);
        equipList.clear();
        for (const auto& info : rsp.equips())
        {
            // One bad id costs only its own unit; the rest of the grant goes on.
            if (! Equip::isUnitId (info.equip_id()))
            {
                log ("conn rsp, equip id out of range, unit skipped: " + juce::String (info.equip_id()) + " "
                     + LogText::outside (info.long_name()));
                continue;
            }
            const auto shortName = juce::String::fromUTF8 (info.short_name().c_str());
            const auto model = juce::String::fromUTF8 (info.model().c_str());
            const bool lacksParameters = ! isKnownEquipment (shortName, model);
            auto equip = std::make_shared<Equip> (info, lacksParameters);
            equipMap[info.equip_id()] = equip;
            // Finds the first unit whose long name is not smaller and inserts before it, which
            // keeps the list sorted as it grows. With "Comp" and "EQ" in the list, "Delay" goes in
            // front of "EQ".
            const auto at = std::find_if (equipList.begin(), equipList.end(), [&] (const auto& other) {
                return ! (other->longName.compare (equip->longName) < 0);
            });
            equipList.insert (at, equip);
        }
        // Chains come after the units because each chain is built with the filled equipMap.
        for (const auto& info : rsp.chains())
            chainMap[info.chain_id()] = std::make_shared<Chain> (info, equipMap);
    }
    // Published before the state becomes 2, so the units can be looked up by the time the session
    // counts as granted.
    publishEquipIndex();
    sendActionMessage (equipListUpdatedMessage);

    // Opens the senders that ask for state 2. Stream messages still wait, because
    // configurationSent is false until the rack has been sent.
    connectionState.store (2);
    runStatusClock (true);
    startSessionTimer (pingTimer, options.pingTimerMs);
    restartIdleTimers();

    {
        std::lock_guard<std::mutex> g (textLock);
        serverName = juce::String::fromUTF8 (rsp.server_name().c_str());
    }

    // The live rack belongs to the message thread: the grant reads it under
    // the message manager's lock, so that the server learns the rack before
    // the playback status and before anything that sets up the stream.
    {
        // The lock attempt is given this thread, so it can be abandoned when the thread is told to
        // stop. In that case sendConfiguration passes the work to the message thread instead of
        // reading the rack from here.
        const juce::MessageManagerLock messageThread (static_cast<juce::Thread*> (this));
        if (messageThread.lockWasGained())
            queueConfiguration();
        else
            sendConfiguration();
    }
    sendPlaybackStatus (isPlaying.load());
    // Sleeps on the session's thread with the stream gate still closed, so later jobs wait as
    // well.
    if (options.grantWaitMs > 0)
        juce::Thread::sleep (options.grantWaitMs);
    // The reset below sets the stream up; a reflow of the audio thread that
    // came first has been held back and follows the reset.
    configurationSent.store (true);

    const int current = userSettings.getIntValue ("format");
    // Depends on serverName having been stored above. A wanted format that differs from the saved
    // one goes through setFormat; otherwise a plain reset is made.
    const int wanted = SessionTables::wantedFormatFor (getServerName(), sampleRate.load(), current);
    if (wanted != current)
        setFormat (wanted);
    else
        reset (false);

    // Captured by value, so the message thread selects the presets of this grant's server even if
    // the name changes before it runs.
    const auto name = getServerName();
    onMessageThread ([this, name] { presetStore.selectServer (name); });
    sendActionMessage (serverConnectedMessage);
}

// Gives the audio side a new constant index built from equipMap, which replaces the one handed
// over before. It has to be called again whenever the map changes.
void Session::publishEquipIndex()
{
    handEquipToAudio (std::make_shared<const EquipIndex> (equipMap));
}

void Session::handleStatusResponse (const ClientAudio::msg_status_rsp& rsp)
{
    credits.store (rsp.credits());
    creditsPerHour.store (rsp.credit_rate());
    // Units the grant did not list are passed over. The maps are read without serverMapsLock
    // because the grant and the loss, which change them, run on this same thread.
    for (const auto& status : rsp.statuses())
        if (const auto it = equipMap.find (status.equip_id()); it != equipMap.end())
            it->second->updateStatus (status);
    // Chains follow the units, so that they work from the statuses just stored.
    for (auto& [id, chain] : chainMap)
        chain->updateStatus();
}

// Logs the codec and marks it as received; the values are not applied here. Until the mark is set,
// handleAudio drops the returned audio.
void Session::handleSetCodec (const ClientAudio::msg_set_codec& codec)
{
    std::lock_guard<std::mutex> receive (receiveLock);
    log ("received set codec, type: " + juce::String (codec.type()) + ", depth: " + juce::String (codec.depth())
         + ", rate: " + juce::String (codec.bit_rate()));
    codecReceived.store (true);
}

// Delivers a reading in one of three ways: as a text, through the ring together with its audio, or
// directly to the unit.
void Session::handleIndicator (const ClientAudio::msg_indicator& indicator)
{
    const auto it = equipMap.find (indicator.equip_id());
    if (it == equipMap.end())
        return;
    auto& equip = *it->second;
    // A value of exactly 1.99 marks a text: the display string is shown, and neither the ring nor
    // the numeric indicator is touched.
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
    // The same lock as in handleSetCodec, so a codec message and the decoding of a packet cannot
    // overlap.
    std::lock_guard<std::mutex> receive (receiveLock);
    // Returned audio counts only while it is being played; during a transfer
    // the output comes from the delay line.
    if (bufferState.load() != CLIENT_PLAYING || connectionState.load() == 0 || ! codecReceived.load()
        || isFileStoreBusy())
        return;
    if (audio.data().empty())
        return;
    // exchange lets only the first packet record the time. The millisecond counter can read 0 when
    // it wraps, and max turns that into 1, so a recorded time is never 0.
    if (! firstReturnSeen.exchange (true))
        firstReturnTime.store (std::max<std::uint32_t> (1, juce::Time::getMillisecondCounter()));
    serverToClient.decode (audio.channel(), reinterpret_cast<const std::uint8_t*> (audio.data().data()),
                           audio.data().size());
    // The mark was set when tested above, so finding it cleared means it was withdrawn while this
    // packet was being decoded. A drain is then requested for what has just gone in.
    if (! codecReceived.load())
        requestPlayoutDrain();
}

void Session::handleQueueSize (const ClientAudio::msg_queue_size& queue)
{
    if (isStandalone)
        return;
    const bool busy = isFileStoreBusy();
    // The flag is rewritten by each message, so it also clears itself. An underflow reported
    // during the grace period or a file transfer is stored as false.
    serverUnderflow.store (queue.underflow() && ! isGraceRunning() && ! busy);
    // Only the first queue length is used, and the size test makes reading index 0 valid. Values
    // during a transfer are kept out of the history.
    if (queue.queue_ms_size() > 0 && ! busy)
        clientToServer.getServerQueueHistory().add (queue.queue_ms (0));
}

void Session::handleAudioLinkInd (const ClientAudio::msg_audio_link_ind& ind)
{
    // Positions run from 0 to 9; anything else is dropped before it can reach the level store.
    if (ind.position() < 0 || ind.position() > 9)
        return;
    serverToClient.pushLevels (ind.position(), ind.level_left(), ind.level_right(), ind.clip_left(), ind.clip_right(),
                               ind.has_analog());
}

void Session::handleSplashScreen (const ClientAudio::msg_splash_screen& splash)
{
    {
        std::lock_guard<std::mutex> g (textLock);
        // Hiding the splash clears only its message, which makes getSplashText return an empty
        // string.
        if (splash.show())
            splashScreen = splash;
        else
            splashScreen.clear_msg();
    }
    // Independent of show: a message may hide the splash and still ask for a reset. textLock has
    // been released by then.
    if (splash.reset())
        reset (true);
}

// Drives the measurement as a chain: each response records its time and sends the next probe,
// until exchangesMeasured is reached and the average is taken.
void Session::handlePingResponse()
{
    // A response after a quick reconnect may meet no probe, or a new one.
    if (ping == nullptr)
        return;
    auto& probe = *ping;
    probe.exchanges += 1;
    // Responses beyond the measured number are ignored, so the result is worked out once per probe
    // object.
    if (probe.exchanges > Ping::exchangesMeasured)
        return;
    probe.responseTime = juce::Time::getMillisecondCounter();
    // The first exchange also carries the connection's start-up; it is left out.
    if (probe.exchanges > 1)
        probe.responseTimes.push_back (probe.responseTime - probe.sendTime);
    // Half the average round trip is taken as the one-way delay. An average of 180 ms gives 90:
    // against a current 30 the difference is 60 and the link is reset, against 60 it is 30 and
    // only the new value is stored.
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

void Session::queueMessage (EnvelopePtr envelope)
{
    // During a file transfer the message is dropped without a word, not kept for later. Messages
    // that must go out regardless call pushToSender directly.
    if (isFileStoreBusy())
        return;
    pushToSender (std::move (envelope));
}

void Session::pushToSender (EnvelopePtr envelope)
{
    // In a job a full queue fails the job, which ends the connection.
    if (juce::Thread::getCurrentThread() == static_cast<juce::Thread*> (this))
    {
        sender->push (std::move (envelope));
        return;
    }
    // Taken before the move below, because the envelope is empty by the time the catch block needs
    // the id for the log.
    const auto id = envelope != nullptr ? int (envelope->id()) : -1;
    try
    {
        sender->push (std::move (envelope));
    }
    catch (const std::exception& e)
    {
        // No other thread may let a full queue escape. The audio thread never
        // comes here: its messages leave through the transition queue.
        log ("ERROR, " + LogText::ofException (e) + ", dropped: " + juce::String (messageIdName (id)));
    }
}

// Sends one control change. Before the grant it does nothing, and the idle timers are then left
// alone too.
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

// False means nothing was queued and the caller still holds the bytes. True means the message was
// handed on, not that the server has received it.
bool Session::sendMidi (int equipId, const void* bytes, int length)
{
    // The caller keeps what was refused and offers it again later.
    if (connectionState.load() < 2 || isFileStoreBusy())
        return false;
    log ("send midi, equipId: " + juce::String (equipId) + ", channel: " + juce::String (0));
    auto envelope = makeEnvelope (Id::MIDI_CMD);
    auto& m = *envelope->mutable_midi_cmd();
    m.set_equip_id (equipId);
    m.set_channel (0);
    m.set_spare_int (0);
    // A null pointer or a negative length gives an empty payload, so neither reaches the string's
    // constructor as a huge size.
    m.set_data (std::string (static_cast<const char*> (bytes), std::size_t (std::max (0, bytes != nullptr ? length : 0))));
    pushToSender (std::move (envelope));
    return true;
}

void Session::sendClientInfo()
{
    if (! isStreamSetUpAllowed())
        return;
    auto envelope = makeEnvelope (Id::CLIENT_INFO);
    auto& m = *envelope->mutable_client_info();
    m.set_sample_rate (sampleRate.load());
    m.set_block_size (blockSize.load());
    queueMessage (std::move (envelope));
}

// Has no state test of its own. The grant calls it right after the configuration, which fixes the
// order in which the server sees the two.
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

// Goes straight to pushToSender, so unlike most senders it is not dropped while the file store is
// busy.
void Session::sendStartBounce (int rate, int bits, int channelFormat, int extendSecs, int fileType)
{
    auto envelope = makeEnvelope (Id::START_BOUNCE);
    auto& m = *envelope->mutable_start_bounce();
    m.set_sample_rate (rate);
    m.set_bits_per_sample (bits);
    m.set_channel_format (channelFormat);
    m.set_extend_secs (extendSecs);
    m.set_file_type (fileType);
    pushToSender (std::move (envelope));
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
    pushToSender (std::move (envelope));
}

// Skips the file store test, so a bounce can be cancelled while a transfer is running.
void Session::sendCancelBounce()
{
    pushToSender (makeEnvelope (Id::CANCEL_BOUNCE));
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

// Puts all bookings into one message, repeating the e-mail address and time zone in each. An empty
// list still sends a message, with no reservations in it.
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
    if (! isStreamSetUpAllowed())
        return;
    auto envelope = makeEnvelope (Id::AUDIO_CMD);
    auto& m = *envelope->mutable_audio_cmd();
    // The cast does not check the number, so callers must pass a value that cmd_e defines.
    m.set_cmd (static_cast<ClientAudio::msg_audio_cmd::cmd_e> (cmd));
    m.set_delay_ms (delayMs.load());
    m.set_value (value);
    queueMessage (std::move (envelope));
    log ("sending audio cmd, cmd: " + juce::String (cmd) + ", delayMs: " + juce::String (delayMs.load()));
}

void Session::sendSetCodec()
{
    // One snapshot of the format, never a mix of an old and a new one.
    sendSetCodec (getStreamFormat());
}

// Announces the given format, so a caller that already holds a snapshot sends exactly that one.
// Nothing goes out until the grant's configuration has been sent.
void Session::sendSetCodec (const StreamFormat& format)
{
    if (! isStreamSetUpAllowed())
        return;
    log ("sending set codec, type: " + juce::String (format.codecType) + ", depth: " + juce::String (format.bitDepth)
         + ", rate: " + juce::String (format.bitRate));
    auto envelope = makeEnvelope (Id::SET_CODEC);
    auto& m = *envelope->mutable_set_codec();
    m.set_type (int (format.codecType));
    m.set_depth (int (format.bitDepth));
    m.set_bit_rate (int (format.bitRate));
    m.set_sample_rate (format.sampleRate);
    queueMessage (std::move (envelope));
}

bool Session::isStreamSetUpAllowed() const
{
    // Granted, and the grant's rack configuration has gone ahead; a reflow
    // that meets this closed is repeated by the grant's reset.
    return connectionState.load() == 2 && configurationSent.load();
}

// Reports the playout levels in the order getQueueLevels gives them, so a value's place in the
// message is its only label.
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

void Session::sendConfiguration()
{
    // The live rack belongs to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Queues the same call on the message thread, where the test above passes and the rack can
        // be read.
        onMessageThread ([this] { sendConfiguration(); });
        return;
    }
    queueConfiguration();
}

// Must run on the message thread or under its lock, since it reads the live rack.
// sendConfiguration ensures the first and the grant the second.
void Session::queueConfiguration()
{
    log ("sending config");
    if (connectionState.load() < 2)
        return;
    restartIdleTimers();
    const auto rack = getLiveRack();
    auto envelope = makeEnvelope (Id::CONFIGURE);
    RackModel::fillConfigure (rack, *envelope->mutable_configure());
    // The local pointer shares ownership of the probe, so the probe stays alive here even if the
    // session's thread hands over another one meanwhile.
    if (auto probe = currentPing())
        probe->rackProcessingDelayMs.store (RackModel::rackProcessingDelayMs (rack, getEquipMap()));
    queueMessage (std::move (envelope));
}

std::shared_ptr<Ping> Session::currentPing()
{
    std::lock_guard<std::mutex> g (pingLock);
    return ping;
}

// Sends a single position of the rack, not the whole configuration. The state is tested after the
// change of thread, so a connection lost in between is noticed.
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
    // One message goes out for each position that RackModel returns, so the server is not sent the
    // full rack.
    for (const int position : RackModel::setBypassAll (rack, bypass))
        sendAudioLink (position);
}

void Session::handleConfigure (const ClientAudio::msg_configure& configure)
{
    log ("received config");
    // Only the first configuration of a burst asks the message thread; the
    // ones behind it replace it while it waits, and the latest is taken in.
    {
        std::lock_guard<std::mutex> g (receivedConfigureLock);
        // Read before the assignment, as it tells whether a request is already on its way. If A, B
        // and C arrive before the message thread runs, only A asks, and C is the one applied.
        const bool asked = receivedConfigure.has_value();
        receivedConfigure = configure;
        if (asked)
            return;
    }
    onMessageThread ([this] { handleConfigureOnMessageThread(); });
}

void Session::handleConfigureOnMessageThread()
{
    ClientAudio::msg_configure configure;
    {
        std::lock_guard<std::mutex> g (receivedConfigureLock);
        // Nothing is waiting, so the rack and its version are left untouched.
        if (! receivedConfigure.has_value())
            return;
        configure = std::move (*receivedConfigure);
        // Needed even after the move, because an optional that has been moved from still holds a
        // value. Without the reset, handleConfigure would think a request was pending and never
        // ask again.
        receivedConfigure.reset();
    }
    // Applied after the lock is released, so the session's thread can store a newer configuration
    // meanwhile.
    RackModel::applyReceivedConfigure (configure, getEquipMap(), rackTree);
    // Raised after the tree has changed, so a new version number stands for a finished update.
    ++rackTreeVersion;
    sendActionMessage (receivedConfigMessage);
}

// Copies the account data into the message. The caller must hold textLock, as
// sendConnectionRequest does, because no lock is taken here.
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
    // Each subscription becomes an entry with its own options, in the stored order. Empty lists
    // add nothing.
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
}
