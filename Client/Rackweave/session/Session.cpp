/*
 * Runs a session from construction to shutdown: its job thread, timers, pause detection, idle
 * removal, web requests and status line. Callbacks of timers and listeners hand their work to
 * `jobs`, which `run` works through on one thread, so jobs never run beside each other. Work for
 * the message thread goes through `onMessageThread`, and web requests go to the `webJobs` pool;
 * both carry a copy of the `alive` token and skip the session once `shutDown` has cleared it.
 * Shutdown follows a fixed order: token, timers, web jobs, job thread, connection, senders.
 */
#include "Session.h"
#include "EmptyFileStore.h"
#include "InstalledLoggers.h"
#include "LogText.h"
#include "MessageIds.h"
#include "SessionIndicators.h"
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
constexpr std::int64_t oneDayMs = 86400000;

std::int64_t nowMs()
{
    return juce::Time::currentTimeMillis();
}
}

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
    // Without this guard `jobs.run()` would return whenever the queue is empty, and the loop in
    // `run` would spin instead of sleeping until the next job.
    workGuard.emplace (jobs.get_executor());
    sender = std::make_shared<Sender> (connection, &jobs, options.senderWatchdogMs);
    fileStore = options.fileStoreFactory ? options.fileStoreFactory (sender, userSettings) : nullptr;
    // The store is never left null, because the timer and idle code calls it without a check.
    if (fileStore == nullptr)
        fileStore = std::make_unique<EmptyFileStore>();
    indicators = std::make_unique<Indicators> (*this);
    audioEquip = std::make_shared<const EquipIndex>();
    // The raw pointer is only a view; `audioEquip` owns the index and has to outlive every use
    // through the view.
    audioEquipView.store (audioEquip.get());
    // Room for 16 channels of 8192 samples, 131072 floats, is taken here, before any block can
    // need it.
    spill.assign (std::size_t (spillChannels * spillCapacity), 0.0f);
    transitions.attach (
        jobs, [this] (const TransitionQueue::Record& record) { handleTransition (record); },
        [] (std::uint64_t dropped) {
            log ("transition queue full, records dropped: " + juce::String (juce::int64 (dropped)));
        });

    InstalledLoggers::install (logger);
    logger.applyLogSettings (userSettings.getValue ("logToFile"), userSettings.getValue ("logFileName"));

    {
        juce::PluginHostType host;
        if (options.hostType.has_value())
            host.type = *options.hostType;
        hostDescription = host.getHostDescription();
        const auto path = (options.hostPath.isNotEmpty() ? options.hostPath : juce::PluginHostType::getHostPath()).toLowerCase();
        // The path was put into lower case above, so the search word has to be lower case too.
        hostNeedsBlockReset = path.contains ("cakewalk") || host.isProTools() || host.isWavelab();
        hostIsCubase = host.isCubase();
        hostIsLogic = host.isLogic();
    }

    startThread();

    delayMs.store (userSettings.getDelayMs());
    applyStreamFormat (userSettings.getFormat());
    connectionState.store (0);
    isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // A day ahead is only a starting value; `restartIdleTimers` sets the real deadline along with
    // its timer.
    idleRemovalDeadline.store (nowMs() + oneDayMs);
    userIdleDeadline.store (nowMs() + oneDayMs);
    connDelayMs.store (6);
    rtdDelayMs.store (40);
    // The delay in samples, cut to a whole number: 100 ms at 48000 Hz gives 4800.
    latencySamples.store (int (delayMs.load() * sampleRate.load() / 1000.0));

    rackTree = juce::ValueTree ("rack");
    layoutDocument = std::make_unique<juce::XmlElement> ("top");
    for (auto* child : { "RackA", "RackB", "schedule" })
        layoutDocument->createNewChildElement (child);
    // The snapshot asks for the editor's chains through this function. While no writer is set it
    // answers false, meaning that nothing was written from the live rack.
    stateSnapshot = std::make_unique<StateSnapshot> (parameterState.state, *layoutDocument, [this] {
        return editorStateWriter != nullptr && editorStateWriter();
    });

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
    // Does nothing if the owner has already called it, so the steps below can rely on the job
    // thread having been told to stop and the senders being stopped.
    shutDown();
    // A job that ran meanwhile (a reset) may have started a timer again; none
    // may tick into a session that is being taken apart.
    stopAllTimers();
    // The live upload belongs to the message thread, which is parked now.
    finishAudioStreamSend();
    // No block runs any more: what the audio thread was handed, or handed
    // back, is freed here.
    transitions.detach();
    // The exchange takes the pointer out of the hand-over before deleting it, and deleting null is
    // harmless when no link was waiting.
    delete pendingLink.exchange (nullptr);
    delete retiredLink.exchange (nullptr);
    log ("session deleted");
    InstalledLoggers::uninstall (logger);
}

void Session::shutDown()
{
    // The exchange lets exactly one caller through, even if two threads arrive together. The flag
    // also keeps timers from being started from here on.
    if (shuttingDown.exchange (true))
        return;
    log ("~session started");
    // The token is cleared before the pool is emptied, so a web job that still gets to start finds
    // it false and leaves the session alone.
    alive->store (false);
    stopAllTimers();
    webJobs.removeAllJobs (true, 4000);

    // The exit flag goes up before `jobs.stop()`, so that `run` finds it set when `jobs.run()`
    // returns. Otherwise it could restart the context and begin on the jobs still queued.
    signalThreadShouldExit();
    workGuard.reset();
    jobs.stop();
    // The job that runs now (a connection's loss, a reset) finishes first:
    // on a loaded machine that can take more than a second, and every member
    // it touches is about to go.
    for (int waited = 0; isThreadRunning() && waited < threadExitWaitMs; waited += 2)
        juce::Thread::sleep (2);
    if (isThreadRunning())
        log ("thread " + getThreadName() + " did not exit!");
    stopAllTimers();

    connection.disconnect();
    sender->setConnected (false);
    sender->stop();
    // "CTS" logs through this session's logger, which goes before the
    // members do: no thread may still be writing to it then.
    clientToServer.stop();
}

void Session::log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

void Session::logFromAudioThread (const char* text) noexcept
{
    // The queue has one producer: the block, which holds the audio lock.
    std::unique_lock<std::mutex> audio (audioLock, std::try_to_lock);
    // If the lock is taken, the line is dropped rather than making the caller wait.
    if (audio.owns_lock())
        transitions.pushText (text);
}

void Session::logFromAudioThread (const juce::String& text) noexcept
{
    logFromAudioThread (text.toRawUTF8());
}

void Session::stopAllTimers()
{
    // The loop relies on the timer ids being consecutive, from 0 to 6; a new id must lie within
    // these bounds. The status tick is no MultiTimer and is not stopped here: `runStatusClock`
    // does that, or the `shuttingDown` flag.
    for (int id = statusTimer; id <= connectionWatchTimer; ++id)
        juce::MultiTimer::stopTimer (id);
    graceUntilMs.store (0);
    silenceUntilMs.store (0);
    juce::HighResolutionTimer::stopTimer();
}

void Session::post (std::function<void()> job)
{
    // Counted before the post, so that the job cannot run, and be noticed, while the count still
    // lacks it.
    jobsPosted.fetch_add (1);
    boost::asio::post (jobs, std::move (job));
}

void Session::onMessageThread (std::function<void()> fn)
{
    // The message may be delivered after the session is gone, so the lambda owns a share of the
    // token and reads it before anything that reaches through `this`.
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
            // Blocks while there is nothing to do and returns once the context is stopped. A
            // stopped context would return at once on the next call, hence the `restart` after it.
            jobs.run();
            if (threadShouldExit())
                break;
            jobs.restart();
        }
        catch (const std::exception& e)
        {
            // The rest of the job that threw is lost and the connection is closed, since its state
            // may be half changed. Jobs still queued run on the next pass of the loop.
            log ("session - exception: " + LogText::ofException (e));
            closeConnection();
            jobs.restart();
        }
    }
    log ("thread complete");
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
    // A period below 1 ms is raised to 1, so zero or a negative option still gives a running
    // timer.
    juce::MultiTimer::startTimer (timerId, std::max (1, periodMs));
}

void Session::runStatusClock (bool run)
{
    if (shuttingDown.load())
        return;
    // Posted directly and not through `post`, so starting or stopping the clock does not show in
    // `getJobsPosted`.
    boost::asio::post (jobs, [this, run] {
        // Cancelling cannot recall a tick whose handler is already queued with success. Such a
        // tick carries the old round number and is ignored by `waitForStatusTick`.
        ++statusClockRound;
        statusClock.cancel();
        if (! run)
            return;
        statusClock.expires_after (std::chrono::milliseconds (std::max (1, options.statusTimerMs)));
        waitForStatusTick (statusClockRound);
    });
}

void Session::waitForStatusTick (std::uint64_t round)
{
    statusClock.async_wait ([this, round] (const boost::system::error_code& error) {
        if (error || round != statusClockRound || shuttingDown.load())
            return;
        // The next tick is set before this one's work, which may throw; a
        // tick that comes late starts the count again instead of catching up.
        const auto period = std::chrono::milliseconds (std::max (1, options.statusTimerMs));
        const auto now = std::chrono::steady_clock::now();
        // Counting from the last expiry keeps the rhythm free of drift. With a period of 33 ms and
        // an expiry at 1000, a tick handled at 1010 sets the next for 1033; one handled at 1040
        // finds 1033 past and sets 1073.
        auto next = statusClock.expiry() + period;
        if (next <= now)
            next = now + period;
        statusClock.expires_at (next);
        waitForStatusTick (round);
        onTimer (statusTimer);
    });
}

bool Session::isGraceRunning() const
{
    // Grace is a deadline, not a running timer: the zero that `stopAllTimers` stores makes this
    // false at once.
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
    // The look repeats about once per pause length and follows changes of the block size: blocks
    // of 10.67 ms, cut to 10, times 3 give 30 ms.
    const int period = std::max (1, int (blockMs.load()) * options.pauseBlocks);
    if (juce::HighResolutionTimer::getTimerInterval() != period)
        juce::HighResolutionTimer::startTimer (period);
    if (! codecReceived.load() || isGraceRunning())
        return;
    // A block in progress is no pause, however long the host takes over it.
    // The count is taken before the time, so a block that begins after this
    // look changes it and the pause is not sent.
    const auto blocks = blockSequence.load();
    // An odd count means a block is running.
    if ((blocks & 1) != 0)
        return;
    const auto since = nowMs() - lastBlockTimeMs.load();
    // Three blocks of 10.67 ms make 32 ms, so 31 ms since the last block is no pause yet and 33 ms
    // is one. A pause already seen or sent is not marked again.
    if (audioPaused.load() != AudioPause::none || float (options.pauseBlocks) * blockMs.load() > float (since))
        return;
    auto none = AudioPause::none;
    // Stored before the state changes to `seen`, so that whoever finds `seen` also finds the count
    // that belongs to it.
    pauseSeenAtBlock.store (blocks);
    if (audioPaused.compare_exchange_strong (none, AudioPause::seen))
        post ([this] { onAudioPause(); });
}

void Session::onAudioPause()
{
    {
        std::lock_guard<std::mutex> audio (audioLock);
        // A block that came meanwhile has ended the pause before it was sent.
        if (audioPaused.load() != AudioPause::seen)
            return;
        // One that began after the timer looked, and found no pause yet to end.
        if (blockSequence.load() != pauseSeenAtBlock.load())
        {
            audioPaused.store (AudioPause::none);
            return;
        }
        audioPaused.store (AudioPause::sent);
        if (wasPlaying)
        {
            wasPlaying = false;
            isPlaying.store (false);
            stopPlayback();
        }
        // Behind the stop's messages and, taken while no block runs, ahead
        // of the RESUME of the next block.
        transitions.push (TransitionQueue::Kind::audioCmd, ClientAudio::msg_audio_cmd::PAUSE);
    }
    // Logged once the audio lock is free, since a block that finds the lock taken plays silence.
    log ("audio pause");
}

void Session::onTimer (int timerId)
{
    // Grace and silence have ids but no case here, because they are kept as deadlines.
    switch (timerId)
    {
        case statusTimer:
            sendQueueSize();
            checkLiveUploadDelivery();
            fileStore->checkTimeouts();
            if (isPlaying.load())
            {
                if (bufferState.load() == CLIENT_PLAYING && ! fileStore->isBouncing())
                    ++playingStatusTicks;
                // Every status tick during playback pushes the idle deadlines back, so the
                // countdown in effect begins when playback ends.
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
        case connectionWatchTimer:
            checkConnectionLiveness();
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
// Live upload

std::shared_ptr<Equip> Session::getEquip (int equipId) const
{
    // Ids that name no unit are turned away before the lock is taken.
    if (! Equip::isUnitId (equipId))
        return nullptr;
    std::lock_guard<std::mutex> maps (serverMapsLock);
    const auto it = equipMap.find (equipId);
    return it != equipMap.end() ? it->second : nullptr;
}

std::map<int, std::shared_ptr<Equip>> Session::getEquipMap() const
{
    // The caller gets a copy of the map and can walk it without the lock. The units themselves are
    // shared, and the copied pointers keep them alive if the session's map is replaced.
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

void Session::restartIdleTimers()
{
    // Bouncing may go on for long without any user activity, so both countdowns stop and no unit
    // is removed under it.
    if (fileStore->isBouncing())
    {
        juce::MultiTimer::stopTimer (idleTimer);
        juce::MultiTimer::stopTimer (userIdleTimer);
        return;
    }
    // The deadline is kept beside the timer because the status line needs the time left, which the
    // timer does not tell.
    idleRemovalDeadline.store (nowMs() + options.idleRemovalMs);
    startSessionTimer (idleTimer, options.idleRemovalMs);
    if (userSettings.getValue ("enableIdleTimeout") == "yes")
    {
        // A positive option wins; otherwise the user's seconds are converted, so 600 becomes
        // 600000 ms.
        const int ms = options.userIdleMs > 0 ? options.userIdleMs : userSettings.getUserTimeoutSeconds() * 1000;
        userIdleDeadline.store (nowMs() + ms);
        startSessionTimer (userIdleTimer, ms);
    }
}

void Session::onIdleRemoval()
{
    // A MultiTimer repeats until stopped; stopping it here makes the removal happen once per
    // countdown.
    juce::MultiTimer::stopTimer (idleTimer);
    if (fileStore->isBouncing())
        return;
    // The live rack is changed on the message thread, while this runs as a job.
    onMessageThread ([this] { removeIdlePositions (false); });
}

void Session::onUserIdleTimeout()
{
    juce::MultiTimer::stopTimer (userIdleTimer);
    // The setting is read again because the user may have switched it off while the timer was
    // running.
    if (! fileStore->isBouncing() && userSettings.getValue ("enableIdleTimeout") == "yes")
        onMessageThread ([this] { removeIdlePositions (true); });
}

void Session::removeIdlePositions (bool paidUnits)
{
    auto rack = getLiveRack();
    const auto rule = paidUnits ? RackModel::IdleRule::paidUnreservedUnits : RackModel::IdleRule::freeUnits;
    if (RackModel::removeIdleUnits (rack, getEquipMap(), rule))
    {
        // The editor adopts the received rack on "received config": it must
        // be what the rule left, the kept units with their settings, not the
        // server's last configuration.
        rackTree.removeAllChildren (nullptr);
        // A ValueTree node can have only one parent, so copies go into the received rack. They
        // also stay as they are when the live rack changes later.
        for (const auto& position : rack)
            rackTree.appendChild (position.createCopy(), nullptr);
        // Raised before the message goes out, so that a listener comparing versions sees a new
        // rack. Nothing is sent if the rule removed no unit.
        ++rackTreeVersion;
        sendActionMessage (receivedConfigMessage);
        sendConfiguration();
    }
}

int Session::secondsUntilIdleRemoval() const
{
    // A day in seconds stands for "no countdown running".
    if (fileStore->isBouncing() || ! juce::MultiTimer::isTimerRunning (idleTimer))
        return 86400;
    // Whole seconds, cut towards zero: 1999 ms left reads as 1. The result can be zero or below
    // when the deadline has passed but the timer's job has not run yet.
    return int ((idleRemovalDeadline.load() - nowMs()) / 1000);
}

int Session::secondsUntilUserIdleTimeout() const
{
    if (fileStore->isBouncing() || ! juce::MultiTimer::isTimerRunning (userIdleTimer))
        return 86400;
    return int ((userIdleDeadline.load() - nowMs()) / 1000);
}

void Session::replaceConnectionStatusText (const juce::String& expected, const juce::String& text)
{
    // Comparing and writing under one lock keeps a text set by another thread in between from
    // being overwritten.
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

void Session::applyLogSettings()
{
    logger.applyLogSettings (userSettings.getValue ("logToFile"), userSettings.getValue ("logFileName"));
}

void Session::connectToServer()
{
    {
        // The reason for the last loss is cleared before the job is queued, so the status line
        // stops showing it at once, not when the log-in gets its turn.
        std::lock_guard<std::mutex> g (textLock);
        lostStatusText.clear();
    }
    auto token = alive;
    webJobs.addJob ([this, token] {
        if (token->load())
            logInJob();
    });
}

void Session::createAccount (const juce::String& email, std::function<void()> whenDone)
{
    auto token = alive;
    webJobs.addJob ([this, token, email, whenDone] {
        if (token->load())
            createAccountJob (email);
        // Outside the token check, so a job that skips the account request still reports back to
        // its caller.
        if (whenDone)
            whenDone();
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
    // Until the user connects again, the line says why the connection ended.
    if (connectionState.load() == 0)
    {
        // The lock covers just this look at the text and is released before the inputs are
        // gathered.
        std::lock_guard<std::mutex> g (textLock);
        if (lostStatusText.isNotEmpty())
            return lostStatusText;
    }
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
    // The account is handed over as a copy, so the calculation holds no lock and sees one
    // consistent set of values.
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
