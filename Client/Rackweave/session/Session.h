#pragma once

#include "AccountInfo.h"
#include "AudioParameter.h"
#include "BookingItem.h"
#include "Chain.h"
#include "ClientToServer.h"
#include "DelayLine.h"
#include "Envelope.h"
#include "Equip.h"
#include "FileStoreLink.h"
#include "FramedConnection.h"
#include "Ping.h"
#include "PositionLevelsTable.h"
#include "PresetStore.h"
#include "Sender.h"
#include "ServerToClientChans.h"
#include "StateSnapshot.h"
#include "StreamFormat.h"
#include "TimestampLogger.h"
#include "TransitionQueue.h"
#include "UserSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rkw
{
class Session;

// What a host never sets and tests do: the file store, the timer periods and
// the start-up hook.
struct SessionOptions
{
    // Builds the file store; without one the session has an empty store.
    FileStoreFactory fileStoreFactory;
    // Runs on "Pool" once the session is built (the server-list request).
    std::function<void (Session&)> onStartup;

    int statusTimerMs = 33;
    int graceMs = 1000;
    int pingTimerMs = 10000;
    int idleRemovalMs = 900000;
    // 0: the user's "userTimeout" setting.
    int userIdleMs = 0;
    int senderWatchdogMs = Sender::defaultWatchdogMs;
    // A server that has taken the socket must grant or refuse within this
    // time, or the attempt ends.
    static constexpr int defaultGrantTimeoutMs = 10000;
    int grantTimeoutMs = defaultGrantTimeoutMs;
    // A granted server reports its status and queues every second; this long
    // without a frame from it and the connection counts as lost. The margin
    // covers a loaded machine.
    static constexpr int defaultSilenceTimeoutMs = 6000;
    int silenceTimeoutMs = defaultSilenceTimeoutMs;
    // Waited on a connection loss while the rack still holds positions.
    int rackReleaseWaitMs = 100;
    // Waited by the granted response after it queues the rack configuration
    // and the playback status, before the stream is set up.
    int grantWaitMs = 10;
    // Pause detection after this many block durations.
    int pauseBlocks = 3;
    // Entries of every ring of the link (capture, play-out, local delay); 0
    // keeps each ring's own size, which holds the longest delay at the
    // highest host rate. A smaller size makes a link cheap to build and must
    // still hold the delay in use: a harness that builds links by the
    // thousand sets it.
    int linkRingSize = 0;
    // A finished live upload keeps the store busy until the server lists
    // it, but no longer than this once its last data has left the queue.
    int liveUploadDeliveryMs = 15000;
    // The host as the session's host rules see it; unset: what the framework
    // identifies. The path stands in for the host application's path when not empty.
    std::optional<juce::PluginHostType::HostType> hostType;
    juce::String hostPath;
};

// The hub of one plug-in instance: the client of one rack server. All
// session logic runs as jobs, one at a time, on the thread "Session"; the
// host's audio thread runs process; the message thread runs the timers and
// the user interface.
class Session : public FramedConnection::Listener,
                public juce::ActionBroadcaster,
                public juce::ActionListener,
                private juce::HighResolutionTimer,
                private juce::MultiTimer,
                private juce::Thread,
                public AudioParameter
{
public:
    enum BufferState { CLIENT_BUFFERING = 0, CLIENT_SENDING = 1, CLIENT_PLAYING = 2 };
    enum TimerId
    {
        // Ticks on the "Session" thread's own clock, not as a MultiTimer.
        statusTimer = 0,
        graceTimer = 1,
        silenceTimer = 2,
        pingTimer = 3,
        idleTimer = 4,
        userIdleTimer = 5,
        // Watches an open connection for its grant and, once granted, for traffic.
        connectionWatchTimer = 6
    };

    static constexpr int protocolVersion = 913;
    static constexpr int versionCode = 524807;
    static constexpr int maxFileSourceChannels = 16;

    Session (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
             SessionOptions options = {});
    ~Session() override;

    // --- processor side ---------------------------------------------------------
    void setBlockFormat (double sampleRate, int blockSize, float blockMs);
    void setChannels (int inputs, int outputs);
    // False when there is no link to build yet (no outputs, no rate).
    bool reset (bool clearQueuedAudio);
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    bool isSocketOpen() const { return connectionState.load() != 0; }
    // A line for the log from the audio thread: copied into a fixed record
    // that the "Session" thread logs; never touches a lock or the logger.
    void logFromAudioThread (const char* text) noexcept;
    void logFromAudioThread (const juce::String& text) noexcept;
    // Steinberg Cubase: the host's reset leaves the session alone.
    bool isCubaseHost() const { return hostIsCubase; }

    // --- connection -------------------------------------------------------------
    // Opens the socket (any thread but the connection's reader). On success
    // the connection-made job follows. False with the reason logged.
    bool connectToServer (const juce::String& host, int port, int timeoutMs);
    // The user's own end of the connection (also while it is still opening).
    void disconnectFromServer();
    juce::String getConnectionStatusText() const;
    void setConnectionStatusText (const juce::String& text);
    // Replaces the text only while it still is expected.
    void replaceConnectionStatusText (const juce::String& expected, const juce::String& text);
    juce::String getAccountStatusText() const;
    void setAccountStatusText (const juce::String& text);
    AccountInfo getAccountInfo() const;
    void setAccountInfo (const AccountInfo& account);
    juce::ThreadPool& getWebJobs() { return webJobs; }
    // Posts a job to the "Session" thread.
    void post (std::function<void()> job);
    // Every job posted so far, counted as it is posted: a wait for the
    // thread's jobs learns from it whether they, or the messages they left,
    // posted more.
    std::uint64_t getJobsPosted() const { return jobsPosted.load(); }
    // Posted to the message thread, dropped when the session is gone.
    void onMessageThread (std::function<void()> fn);

    // --- web service ----------------------------------------------------------------
    // Queue the web jobs on "Pool"; they report through the status texts,
    // the settings, the account and "connect failed" / "account created".
    void connectToServer();
    // whenDone runs on "Pool" after the job, also when the session is
    // already being destroyed.
    void createAccount (const juce::String& email, std::function<void()> whenDone = {});
    void requestServerList();
    void logInJob();
    void createAccountJob (const juce::String& email);
    void serverListJob();

    // --- senders ------------------------------------------------------------------
    void sendControl (int equipId, int index, double value);
    // True when the message was queued; false while not granted or while the
    // file store is busy, when nothing is sent.
    bool sendMidi (int equipId, const void* bytes, int length);
    void sendClientInfo();
    void sendPlaybackStatus (bool playing);
    void sendStartPlayback (double positionMs, bool sync);
    void sendStopPlayback();
    void sendStartBounce (int sampleRate, int bitsPerSample, int channelFormat, int extendSecs, int fileType);
    void sendStartFileSetBounce (const juce::String& fileSetDir, int sampleRate, int bitsPerSample, int channelFormat,
                                 int extendSecs, int fileType);
    void sendCancelBounce();
    void sendReservationCancel (int reservationId, int prodId, std::int64_t start, std::int64_t end,
                                const juce::String& email);
    void sendCalendarInfo (const juce::String& email, const juce::String& timeZone, const std::vector<BookingItem>& items);
    void sendErrorMessage (const juce::String& text);
    void sendAudioCmd (int cmd, double value);
    void sendSetCodec();
    void sendSetCodec (const StreamFormat& format);
    void sendQueueSize();
    void sendModifyQueueSize (int channel, double deltaMs);
    void sendConfiguration();
    void sendAudioLink (int position);
    void setBypassAll (bool bypass);
    // Hands the envelope to the send queue unless the file store is busy.
    void queueMessage (EnvelopePtr envelope);
    // Hands the envelope to the send queue. A full queue fails a job on the
    // "Session" thread; on any other thread the envelope is dropped and logged.
    void pushToSender (EnvelopePtr envelope);
    bool isFileStoreBusy() const;

    // --- rack ---------------------------------------------------------------------
    juce::ValueTree createRackPosition (int left, int right) const;
    juce::ValueTree getRackTree() const { return rackTree; }
    // Counts the times the received rack was written, so that a reader can
    // tell a new one from the one it already took (message thread only).
    int getRackTreeVersion() const { return rackTreeVersion; }
    juce::ValueTree getLiveRack() const;
    void restartIdleTimers();
    int secondsUntilIdleRemoval() const;
    int secondsUntilUserIdleTimeout() const;
    PositionLevels getPositionLevels (int position) const;

    // --- status line and pricing -------------------------------------------------
    juce::String getStatusText() const;
    float getCreditRate (const std::vector<std::shared_ptr<Equip>>& units) const;
    float getRackCreditRate (const std::vector<std::shared_ptr<Equip>>& units) const;
    std::vector<BookingItem> getReservationCosts (const std::vector<std::shared_ptr<Equip>>& units,
                                                  std::int64_t startSec, std::int64_t endSec) const;

    // --- settings -----------------------------------------------------------------
    void setFormat (int format);
    void setDelaySize (int delaySize);
    void setSyncToHost (bool sync);
    void setStandalonePlaying (bool playing) { standalonePlaying.store (playing); }
    bool isStandalonePlaying() const { return standalonePlaying.load(); }
    void setStandaloneStartMs (double ms) { standaloneStartMs.store (ms); }
    double getStandaloneStartMs() const { return standaloneStartMs.load(); }
    bool isStandaloneProgram() const { return isStandalone; }
    bool getSyncToHost() const { return syncToDaw.load(); }
    void setFileSourceChannel (int channel, bool fromFile);

    // --- live upload ------------------------------------------------------------
    void startAudioStreamSend();
    void finishAudioStreamSend();
    // Ends the watch of a finished live upload's delivery: the store is no
    // longer busy with it and the stream resumes.
    void clearLiveUploadName();
    // The same, with a log line giving the reason (any thread).
    void endLiveUploadDelivery (const juce::String& why);
    juce::String getLiveUploadName() const;
    int getLiveUploadPendingCount() const { return liveUploadPendingCount.load(); }
    // The running live upload, null when none (message thread).
    LiveUpload* getLiveUpload() const { return liveUploadOwner.get(); }
    // The sources tab's 16 channel slots as last sent in CHANNEL_CONFIG (a
    // shorter list is padded with empty names, a longer one cut); also
    // replaces channelNames, on the message thread.
    void setChannelFileNames (const juce::StringArray& names);
    juce::StringArray getChannelFileNames() const;

    // --- readings -----------------------------------------------------------------
    UserSettings& getUserSettings() { return userSettings; }
    // Opens or closes the log file as "logToFile" and "logFileName" say.
    void applyLogSettings();
    juce::AudioProcessorValueTreeState& getParameterStore() { return parameterState; }

    // The file playing into each playback channel (entry i for channel i + 1, empty
    // for none), replaced whole on the message thread by setChannelFileNames
    // whenever the channel configuration goes to the server; empty until then.
    // Read on the message thread.
    juce::StringArray channelNames;
    PresetStore& getPresetStore() { return presetStore; }
    // The view state the tabs keep while the plug-in instance lives: "top"
    // with "RackA", "RackB" and "schedule". The two chains and "rack_sel"
    // travel with the processor's state, so that a project or a restarted
    // program finds them again.
    juce::XmlElement& getEditorState() { return *layoutDocument; }
    // Attribute of the editor state: "1" while the live rack was emptied by a
    // lost connection or a state load and the active chain's description is
    // the chain to bring back.
    static constexpr const char* rackReloadAttribute = "reload_chain";
    // The open editor brings the chains of the editor state up to date
    // through this before the state snapshot is taken (message thread); it
    // answers true when it wrote the active chain from the live rack.
    void setEditorStateWriter (std::function<bool()> writer) { editorStateWriter = std::move (writer); }
    // What a save of the processor's state copies, from any thread.
    StateSnapshot& getStateSnapshot() { return *stateSnapshot; }
    // The editor changed the chains of the editor state without a change of
    // the rack (a switch or a copy of chains): the snapshot follows.
    void editorStateChanged() { stateSnapshot->changed(); }
    // Ends what takes time when the session goes: its web jobs, its thread,
    // the connection and the sending threads. The destructor calls it when
    // nobody did before; the processor calls it first, while the message
    // thread still runs. Not on the message thread's own callbacks.
    void shutDown();
    FileStoreLink& getFileStore() { return *fileStore; }
    std::shared_ptr<Sender> getSender() const { return sender; }
    int getConnectionState() const { return connectionState.load(); }
    int getBufferState() const { return bufferState.load(); }
    enum class AudioPause
    {
        none,
        seen,
        sent
    };
    AudioPause getAudioPause() const noexcept { return audioPaused.load(); }
    int getLatencySamples() const { return latencySamples.load(); }
    int getNumOutputChannels() const { return numOutputChannels.load(); }
    double getDelayMs() const { return delayMs.load(); }
    double getSampleRate() const { return sampleRate.load(); }
    int getBlockSize() const { return blockSize.load(); }
    StreamFormat getStreamFormat() const;
    int getRtdDelayMs() const { return rtdDelayMs.load(); }
    int getConnDelayMs() const { return connDelayMs.load(); }
    float getCredits() const { return credits.load(); }
    float getCreditsPerHour() const { return creditsPerHour.load(); }
    bool getLocalUnderflow() const { return localUnderflow.load(); }
    bool getServerUnderflow() const { return serverUnderflow.load(); }
    std::int64_t getServerResetTime() const { return serverResetTime.load(); }
    int getBounceCompleteCount() const { return bounceCompleteCount.load(); }
    float getPlayPositionMs() const { return playPositionMs.load(); }
    // Restarts the play position count (a loop wrapping round).
    void resetPlayPositionMs() { playPositionMs.exchange (0.0f); }
    int getNumInputChannels() const { return numInputChannels.load(); }
    juce::String getServerName() const;
    juce::String getSplashText() const;
    std::int64_t getUnderflowBlocks() const { return underflowBlocks.load(); }
    bool isLinkRebuildPending() const { return linkRebuildPending.load(); }
    // The audio thread's hand-overs: transition records the queue had no
    // room for, blocks that found the audio lock taken (and played silence),
    // and play-out appends put off to a later block because the channel
    // set's lock was taken (and, of those, samples that found no room).
    std::uint64_t getDroppedTransitions() const { return transitions.getDropped(); }
    // Every transition record handed over so far: a count that moved during
    // a block means the "Session" thread has that block's records to handle.
    std::uint64_t getTransitionsPushed() const { return transitions.getPushed(); }
    std::int64_t getAudioLockMisses() const { return audioLockMisses.load(); }
    std::int64_t getDeferredPlayoutAppends() const { return deferredAppends.load(); }
    std::int64_t getLostPlayoutSamples() const { return lostAppendSamples.load(); }
    // A reset or link rebuild that no block has taken up yet.
    bool isLinkChangePending() const { return pendingLink.load() != nullptr; }
    std::shared_ptr<Equip> getEquip (int equipId) const;
    std::map<int, std::shared_ptr<Equip>> getEquipMap() const;
    std::vector<std::shared_ptr<Equip>> getEquipList() const;
    std::map<int, std::shared_ptr<Chain>> getChainMap() const;
    FillHistory& getUplinkHistory() { return clientToServer.getServerQueueHistory(); }
    double getDownlinkFillMs();
    bool isAlive() const { return alive != nullptr && alive->load(); }

    static constexpr const char* sessionResetMessage = "session reset";
    static constexpr const char* serverConnectedMessage = "server connected";
    static constexpr const char* serverDisconnectedMessage = "server disconnected";
    static constexpr const char* equipListUpdatedMessage = "server equip list updated";
    static constexpr const char* receivedConfigMessage = "received config";
    static constexpr const char* postBounceRestoreMessage = "post bounce restore";

    // The status texts of a connection that ended without the user ending it.
    static constexpr const char* noGrantText = "No answer from the audio server, try again later";
    static juce::String lostConnectionText (const juce::String& server);

private:
    // FramedConnection::Listener: each only posts a job.
    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (std::vector<std::uint8_t>&& payload) override;

    void actionListenerCallback (const juce::String& text) override;
    void hiResTimerCallback() override;
    void timerCallback (int timerId) override;
    void run() override;

    // Jobs.
    void onConnectionMade (std::uint64_t connectionNumber);
    enum class CloseCause;
    void onConnectionLost (CloseCause cause);
    void onTimer (int timerId);
    void onAudioPause();
    void onActivityMessage (const juce::String& text);
    void onIdleRemoval();
    void onUserIdleTimeout();
    void removeIdlePositions (bool paidUnits);
    void handleConfigureOnMessageThread();
    void sendConnectionRequest();
    void handleMessage (const EnvelopePtr& envelope);
    void handleConnectionResponse (const ClientAudio::msg_conn_rsp& rsp);
    // On the message thread, or with the message manager's lock held.
    void queueConfiguration();
    bool isStreamSetUpAllowed() const;
    void handleStatusResponse (const ClientAudio::msg_status_rsp& rsp);
    void handleSetCodec (const ClientAudio::msg_set_codec& codec);
    void handleIndicator (const ClientAudio::msg_indicator& indicator);
    void handleAudio (const ClientAudio::msg_audio& audio);
    void handleQueueSize (const ClientAudio::msg_queue_size& queue);
    void handleAudioLinkInd (const ClientAudio::msg_audio_link_ind& ind);
    void handleSplashScreen (const ClientAudio::msg_splash_screen& splash);
    void handlePingResponse();
    void handleConfigure (const ClientAudio::msg_configure& configure);
    void closeConnection();
    // Connection watch: the grant's time-out while opening, the silence
    // time-out once granted.
    void checkConnectionLiveness();
    static std::int64_t steadyMs();

    // Why this side closed the connection; read by the connection-lost job.
    enum class CloseCause
    {
        none,       // the server, the network or a failed job ended it
        user,
        refused,
        noGrant,
        silent
    };

    // A new link (channel sets, delay line, the format they were built
    // with) for the audio thread to take at the start of its next block.
    // Parts left empty keep what the link has.
    struct LinkChange
    {
        std::unique_ptr<ClientToServer::ChannelSet> capture;
        ServerToClientChans::ChannelSet playout;
        bool replacesPlayout = false;
        std::unique_ptr<DelayLine> delay;
        StreamFormat format;
        bool replacesFormat = false;
        // Filled by the audio thread: what the link held before.
        std::unique_ptr<ClientToServer::ChannelSet> untakenCapture;
        // What a whole link was built for, by a reset.
        struct Shape
        {
            StreamFormat format;
            double rate = 0.0;
            int inputs = 0, outputs = 0, latency = 0;
            bool operator== (const Shape& o) const
            {
                return format == o.format && rate == o.rate && inputs == o.inputs && outputs == o.outputs
                       && latency == o.latency;
            }
        };
        std::optional<Shape> builtFor;
    };
    using EquipIndex = std::map<int, std::shared_ptr<Equip>>;

    // Any thread but the audio thread: merges with a change not yet taken.
    void publishLink (std::unique_ptr<LinkChange> change);
    void freeRetiredLink();
    // A whole link built by a reset for these values that no block has taken
    // yet, taken back from the hand-over; null when there is none.
    std::unique_ptr<LinkChange> takeUntakenLink (const LinkChange::Shape& shape);
    // Connection loss: fresh capture channels for the current values.
    void rebuildCapture();
    void handleTransition (const TransitionQueue::Record& record);
    void handPingToAudio (std::shared_ptr<Ping> fresh);
    void handEquipToAudio (std::shared_ptr<const EquipIndex> fresh);
    // The returned audio's rings are emptied by the next block.
    void requestPlayoutDrain() { drainRequested.store (true); }
    // Returns once no block that began before the call still runs.
    void waitForBlockToEnd() const;

    // Audio thread, under the audio lock.
    bool applyPendingLink() noexcept;
    void appendToPlayout (const juce::AudioBuffer<float>& buffer, int n) noexcept;
    bool flushPlayoutAppends (bool alreadyLocked) noexcept;
    void reflowAudio();
    // "Session" thread: queues the ARM that starts the stream of this capture set.
    void armStream (std::uint64_t captureSequence);
    void cakewalkReset();
    void updatePlayHead();
    void startPlayback (std::int64_t position);
    void stopPlayback();
    int getPlaybackLead() const;
    void balanceOnStop();
    // A returned stream that came later than its lead owes silence it can
    // never repay (its audio arrives as fast as it is played): once the debt
    // has not shrunk for a second, the buffers are re-centred. The same when
    // the server's queue has run dry after a host pause (the pause reached it
    // late) and stayed so for a second: it owes silence of its own.
    void watchPlayoutDebt (int n, bool eligible);
    void recentrePlayout (int debt);
    bool playOut (juce::AudioBuffer<float>& buffer, int n, int d);
    void requestLinkRebuild();
    // Builds fresh channel sets off the audio thread and swaps them in.
    void rebuildLink();
    ServerToClientChans::ChannelSet buildServerToClient (const StreamFormat& format) const;
    void applyStreamFormat (const StreamFormat& format);
    std::shared_ptr<Ping> currentPing();
    void fillUserInfo (ClientAudio::msg_user_info& info) const;
    void reportLatency();
    bool isGraceRunning() const;
    bool isSilenceRunning() const;
    bool isTransferBusy() const;
    // "Session" thread: gives up a delivery the server has not listed in time.
    void checkLiveUploadDelivery();
    void publishEquipIndex();

    void startSessionTimer (int timerId, int periodMs);
    static void log (const juce::String& text);
    void stopAllTimers();
    // The status timer runs on the "Session" thread's own clock: its tick is
    // a job there, with no round through the framework's timer thread and
    // the message thread 30 times a second. Start and stop are posted, so
    // they take effect in order with the jobs.
    void runStatusClock (bool run);
    void waitForStatusTick (std::uint64_t round);

    class Indicators;

    SessionOptions options;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    FramedConnection connection;

    UserSettings userSettings;
    ClientAudio::msg_splash_screen splashScreen;
    juce::ValueTree rackTree;
    int rackTreeVersion = 0;   // message thread
    // The latest CONFIGURE from the server that the message thread has yet
    // to take in; a burst leaves only its last one here.
    std::mutex receivedConfigureLock;
    std::optional<ClientAudio::msg_configure> receivedConfigure;
    std::unique_ptr<juce::XmlElement> layoutDocument;
    std::function<bool()> editorStateWriter;   // message thread
    std::unique_ptr<StateSnapshot> stateSnapshot;
    std::unique_ptr<FileStoreLink> fileStore;
    std::atomic<LiveUpload*> liveUpload { nullptr };
    std::atomic<bool> audioUsesLiveUpload { false };
    std::unique_ptr<LiveUpload> liveUploadOwner;   // message thread
    juce::String liveUploadName;
    std::atomic<bool> liveUploadDraining { false };
    std::atomic<int> liveUploadPendingCount { 0 };
    // When the send queue last held file data of the delivery being watched.
    std::atomic<std::int64_t> liveUploadQueueSeenMs { 0 };
    juce::StringArray channelFileNames;   // guarded by textLock
    juce::String connectionStatusText { "Not Connected" };
    juce::String accountStatusText;
    AccountInfo accountInfo;   // guarded by textLock
    std::atomic<int> connectionState { 0 };
    std::atomic<CloseCause> closeCause { CloseCause::none };
    // Steady clock: when the socket opened and when its last frame arrived
    // (written by the reader thread).
    std::atomic<std::int64_t> connectionMadeMs { 0 }, lastReceivedMs { 0 };
    // The status line's word on a connection that was lost; empty after a
    // deliberate end and once a new attempt starts. Guarded by textLock.
    juce::String lostStatusText;
    // Set once the grant has queued the rack configuration; until then the
    // stream's set-up messages stay back.
    std::atomic<bool> configurationSent { false };
    std::atomic<int> bufferState { CLIENT_BUFFERING };
    PositionLevelsTable positionLevels;

    ClientToServer clientToServer;
    ServerToClientChans serverToClient;
    std::unique_ptr<DelayLine> delayLine;
    PresetStore presetStore;

    boost::asio::io_context jobs;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> workGuard;
    boost::asio::steady_timer statusClock { jobs };   // "Session" thread only
    std::uint64_t statusClockRound = 0;               // "Session" thread: a start or stop begins a new round
    std::shared_ptr<Ping> ping;   // "Session" thread; the audio thread's view is audioPing
    mutable std::mutex pingLock;  // ping, for readers on other threads
    std::atomic<Ping*> audioPing { nullptr };

    // The audio thread's hand-overs in both directions.
    TransitionQueue transitions;
    std::atomic<std::uint64_t> jobsPosted { 0 };
    std::mutex linkLock;   // between publishers of link changes; never the audio thread
    std::atomic<LinkChange*> pendingLink { nullptr };
    std::atomic<LinkChange*> retiredLink { nullptr };
    std::atomic<std::uint64_t> blockSequence { 0 };   // odd while a block runs
    std::atomic<bool> drainRequested { false };
    std::atomic<std::int64_t> audioLockMisses { 0 }, deferredAppends { 0 }, lostAppendSamples { 0 };
    StreamFormat linkFormat;   // audio thread: the format of the link it runs
    // How long the destructor waits for the "Session" thread's last job.
    static constexpr int threadExitWaitMs = 10000;
    // How long an ARM waits for "CTS" to finish a round on an older capture set.
    static constexpr int armReleaseWaitMs = 2000;
    // Dry input for the play-out rings that waited for their lock.
    static constexpr int spillChannels = maxFileSourceChannels;
    static constexpr int spillCapacity = 8192;
    std::vector<float> spill;
    int spillSamples = 0, spillInputs = 0, pendingZeros = 0;

    // Audio state.
    // The host's pause: the pause timer marks it seen, the "Session" thread
    // sends it, under the audio lock as every block runs. A block that finds
    // it sent resumes it; one that finds it only seen ends it unsent, so a
    // RESUME never leaves ahead of its PAUSE.
    std::atomic<AudioPause> audioPaused { AudioPause::none };
    // The block count the pause timer saw when it marked the pause: a block
    // since then means the host was not paused after all.
    std::atomic<std::uint64_t> pauseSeenAtBlock { 0 };
    std::atomic<bool> codecReceived { false }, isPlaying { false };
    bool wasPlaying = false;
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> blockSize { 512 };
    std::atomic<float> blockMs { 512.0f / 48.0f };
    std::atomic<int> numInputChannels { 2 }, numOutputChannels { 2 };
    std::atomic<std::int64_t> lastBlockTimeMs { 0 };
    std::atomic<int> connDelayMs { 6 }, rtdDelayMs { 40 };
    std::atomic<std::int64_t> idleRemovalDeadline { 0 }, userIdleDeadline { 0 };
    std::atomic<int> latencySamples { 0 };
    int samplesToBuffer = 0;
    int sampleCounter = 0;
    std::atomic<bool> reflowPending { false }, linkRebuildPending { false };
    bool transferWasBusy = false;
    std::atomic<bool> bounceRunning { false };
    std::atomic<bool> latencyChangePending { false };
    std::int64_t lastPlayPosition = 0;
    std::atomic<float> playPositionMs { 0.0f };
    std::atomic<std::uint32_t> rtdStartTime { 0 }, firstReturnTime { 0 };
    std::atomic<bool> firstReturnSeen { false };
    std::atomic<int> playingStatusTicks { 0 };
    std::atomic<bool> localUnderflow { false }, serverUnderflow { false };
    std::array<std::atomic<bool>, maxFileSourceChannels> fileSourceChannels {};
    std::atomic<bool> syncToDaw { true };
    std::atomic<bool> standalonePlaying { false };
    std::atomic<double> standaloneStartMs { 0.0 };
    std::atomic<bool> sendOverflowPosted { false };
    std::atomic<std::int64_t> graceUntilMs { 0 }, silenceUntilMs { 0 };
    std::atomic<std::int64_t> underflowBlocks { 0 };
    bool delayLineEmptied = false;
    // Audio thread: the play-out debt being watched (-1: none) and its lowest
    // value, and the silence still to play for a re-centring.
    int debtWatchSamples = -1, debtWatchLow = 0, serverShortSamples = 0;
    // Samples since a block ended a host pause; a server found dry within
    // this many seconds of one is re-centred.
    int samplesSincePause = std::numeric_limits<int>::max() / 2;
    static constexpr double afterPauseSeconds = 5.0;
    int playoutHold = 0;

    std::atomic<double> delayMs { 0.0 };
    StreamFormat streamFormat;   // guarded by formatLock; cached for the audio thread below
    std::atomic<double> transmitSampleRate { 48000.0 };
    std::atomic<int> codecType { 0 }, codecDepth { 24 }, codecBitRate { 512001 };
    juce::String serverName;

    // Web calls are rare and each waits on the network: two threads let a
    // log-in overlap the server list, and the count stays the same on every
    // machine however many instances a host opens.
    static constexpr int webJobThreads = 2;
    juce::ThreadPool webJobs { webJobThreads };
    std::shared_ptr<Sender> sender;
    std::map<int, std::shared_ptr<Equip>> equipMap;
    std::map<int, std::shared_ptr<Chain>> chainMap;
    std::vector<std::shared_ptr<Equip>> equipList;
    // The units as the audio thread sees them: owned on the "Session"
    // thread, read through audioEquipView.
    std::shared_ptr<const EquipIndex> audioEquip;
    std::atomic<const EquipIndex*> audioEquipView { nullptr };
    std::unique_ptr<Indicators> indicators;

    std::mutex audioLock;
    std::mutex receiveLock;
    mutable std::mutex serverMapsLock;
    mutable std::mutex textLock;   // status texts, server name, splash text, format

    TimestampLogger logger;
    bool isStandalone = false;
    juce::String hostDescription;
    bool hostNeedsBlockReset = false, hostIsCubase = false, hostIsLogic = false;
    std::atomic<bool> shuttingDown { false };

    std::atomic<float> credits { 0.0f }, creditsPerHour { 0.0f };
    std::atomic<std::int64_t> serverResetTime { 0 };
    std::atomic<int> bounceCompleteCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (Session)
};
}
