#pragma once

#include "RackAudioLoop.h"
#include "RackProcessor.h"
#include "RecordedMessage.h"
#include "Scenario.h"
#include "SimCalendar.h"
#include "SimChannels.h"
#include "SimConnection.h"
#include "SimFileStore.h"
#include "SimFault.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace rkw::sim
{
// A rack server of our own on loopback. It serves one client connection at
// a time (a second one is closed at once), answers the connection request as
// the scenario says and runs the audio loop of RackAudioLoop through the
// simulated units of the scenario.
//
// Every public operation is thread-safe. Tests start it on port 0, read
// port(), steer it (controls, pacing, faults) and watch what crossed the
// wire through recordedMessages()/sentMessages() and waitFor().
class RackSimulator
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Pacing = RackAudioLoop::Pacing;

    explicit RackSimulator (Scenario scenario);
    ~RackSimulator();

    RackSimulator (const RackSimulator&) = delete;
    RackSimulator& operator= (const RackSimulator&) = delete;

    // Listens on host:port (0 picks a free port) and returns the port.
    // Throws std::runtime_error when the socket cannot be opened.
    int start (int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    int port() const { return boundPort.load(); }

    // --- What crossed the wire ---------------------------------------------
    std::vector<RecordedMessage> recordedMessages() const;           // received, oldest first
    std::vector<RecordedMessage> recordedMessages (int id) const;
    std::vector<RecordedMessage> sentMessages() const;
    std::vector<RecordedMessage> sentMessages (int id) const;
    void clearRecords();
    // Each direction keeps at most this many envelopes, dropping the oldest.
    void setRecordLimit (std::size_t limit);

    // Waits until condition() holds, re-testing it whenever the simulator's
    // state changes; the condition may call any operation of this class.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs) const;
    bool waitForReceived (int id, std::size_t count, int timeoutMs) const;
    bool waitForSent (int id, std::size_t count, int timeoutMs) const;
    // Waits until the next connection would be accepted: one client is served
    // at a time, and one that connects while the last has yet to be seen
    // going is refused.
    bool waitUntilFree (int timeoutMs) const;

    // --- State ---------------------------------------------------------------
    int acceptedConnections() const;
    // The receive buffer the kernel gave the current connection's socket
    // (0: no client).
    int connectionReceiveBufferBytes() const;
    // False exactly when the next connection would be accepted.
    bool hasClient() const;
    bool isGranted() const;
    std::vector<std::string> logLines() const;
    bool logContains (const std::string& text) const;
    RackAudioLoop::Stats audioStats() const;
    SimStreamFormat streamFormat() const;
    float unitControl (int equipId, int index) const;
    std::vector<RackProcessor::Row> rackRows() const;
    RackProcessor::Link audioLink (int position) const;

    // --- Steering --------------------------------------------------------------
    void setPacing (Pacing pacing);
    void setProcessingDelayMs (double ms);
    void setNetworkEmulation (double delayMs, double jitterMs);
    // Every PING_RSP from now on leaves this much later (a slow probe path).
    void setPingDelayMs (double ms);
    // SO_RCVBUF of the sockets accepted from now on; 0 gives them the
    // system's size again. Called from the thread that started the simulator.
    void setReceiveBufferBytes (int bytes);
    // Sets a unit's control as a SET_CONTROL from the client would.
    bool setUnitControl (int equipId, int index, float value);
    void setGrant (bool granted, const std::string& refusal = {});
    void setCredits (float credits, float creditRate);
    // Arms a fault on the current connection, or on the next one when no
    // client is connected; it fires once (see SimFault).
    void setFault (const SimFault& fault);
    void clearFaults();
    // Sends any envelope to the client, in order with the control messages.
    void sendEnvelope (const ClientAudio::msg_base& envelope);
    void closeConnection();

    // The cloud file store: its tree, downloads, uploads and faults.
    SimFileStore& fileStore() { return *files; }
    // The reservation book behind the status responses.
    SimCalendar& calendar() { return *bookings; }
    // The playback channels: CHANNEL_CONFIG, SET_LOOP and the files they play.
    SimChannels& channels() { return *playback; }

    // Every log line also goes here (from the simulator's threads).
    void setLogSink (std::function<void (const std::string&)> sink);
    // Also logs every received envelope, AUDIO and QUEUE_SIZE included or not.
    void setDumpReceived (bool dump, bool includeStreaming);

private:
    struct Incoming
    {
        int connection = 0;
        TimePoint due;
        std::shared_ptr<ClientAudio::msg_base> envelope;
    };

    void acceptLoop();
    void workerLoop();
    void acceptClient (int fd);
    void onFrame (int connection, std::vector<std::uint8_t>&& payload, TimePoint arrival);
    void onLost (int connection);
    void onSent (int connection, const SimConnection::EnvelopeRef& envelope, std::size_t bytes, TimePoint written);

    // With stateLock held:
    void handle (const ClientAudio::msg_base& envelope, TimePoint now);
    void handleConnectionRequest (const ClientAudio::msg_conn_req& request, TimePoint now);
    void runTimers (TimePoint now);
    void sendStatus (TimePoint now);
    void sendQueueSize (TimePoint now);
    void sendLevels (TimePoint now);
    void checkFaults (TimePoint now);
    void fire (const SimFault& fault, TimePoint now);
    void queue (SimConnection::Lane lane, std::shared_ptr<ClientAudio::msg_base> envelope, TimePoint now);
    TimePoint dueTime (TimePoint now, double extraMs, double jitterMs);
    void resetConnectionState();
    void log (const std::string& line);
    void changed() const;
    void record (std::deque<RecordedMessage>& list, RecordedMessage&& m);

    // Set at construction, then only under stateLock.
    Scenario scenario;

    mutable std::mutex stateLock;
    std::condition_variable workerWake;
    RackProcessor rack;
    RackAudioLoop loop;
    std::unique_ptr<SimConnection> current;
    // Connections whose client has gone, until the worker joins their threads.
    std::vector<std::unique_ptr<SimConnection>> ended;
    int connectionCounter = 0;
    TimePoint acceptedAt {};
    std::deque<Incoming> incoming;
    TimePoint lastIncomingDue {};
    std::mt19937 random;

    bool granted = false;
    bool grantSetting = true;
    std::string refusalSetting;
    bool refuseNext = false;
    std::string refuseNextText;
    // A hung server: nothing is handled or sent on this connection any more.
    bool silent = false;
    bool garbleNextConnRsp = false;
    int framesHandled = 0;
    int badAudioLogged = 0;
    bool configureAnswered = false;
    std::vector<SimFault> armed;
    std::vector<SimFault> pendingForNext;
    double networkDelayMs = 0.0;
    double networkJitterMs = 0.0;
    double processingDelayMs = 0.0;
    double pingDelayMs = 0.0;
    double audioDelayMs = 0.0;
    double audioJitterMs = 0.0;
    float credits = 0.0f;
    float creditRate = 0.0f;
    TimePoint lastCharge {};
    TimePoint nextStatus {}, nextQueueSize {}, nextLevels {}, nextTick {};

    std::atomic<bool> running { false };
    std::atomic<int> boundPort { 0 };
    int listenFd = -1;
    int systemReceiveBufferBytes = 0;
    std::thread acceptThread;
    std::thread workerThread;
    const TimePoint startedAt;

    mutable std::mutex recordLock;
    std::deque<RecordedMessage> received;
    std::deque<RecordedMessage> sent;
    std::deque<std::string> lines;
    std::size_t recordLimit = 50000;
    std::function<void (const std::string&)> logSink;
    bool dumpReceived = false;
    bool dumpStreaming = false;

    mutable std::mutex eventLock;
    mutable std::condition_variable eventWake;
    mutable std::uint64_t generation = 0;

    std::unique_ptr<SimCalendar> bookings;
    // Last: its thread sends through this object until it is gone.
    std::unique_ptr<SimFileStore> files;
    std::unique_ptr<SimChannels> playback;
};
}
