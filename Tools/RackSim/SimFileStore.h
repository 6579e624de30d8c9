#pragma once

#include "SimAudio.h"
#include "SimWavPackDecoder.h"

#include "ClientAudioIntf.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rkw::sim
{
// The rack server's cloud file store, simulated: a tree of folders and
// audio files that tests script, sent to the client as AUDIO_FILE_STATUS
// after every change; downloads served as WavPack streams of the simulator's
// own encoder (start command, data cut at arbitrary points, complete
// command); uploads decoded and kept for checking; the tree requests (move,
// delete, rename, new folder, duplicate) applied; a bounce that renders
// into "Bounces" with progress reports. Faults per download: a slow stream,
// a truncated stream, a stream that stops half way for good, a start
// command naming another file.
//
// Its own thread does all the work and sends through the given function, so
// the simulator hands it messages under its own lock without waiting on it.
// Every public operation is thread-safe.
class SimFileStore
{
public:
    using Clock = std::chrono::steady_clock;
    using Envelope = std::shared_ptr<ClientAudio::msg_base>;
    using Send = std::function<void (const Envelope&)>;
    using Log = std::function<void (const std::string&)>;

    struct DownloadFaults
    {
        std::size_t chunkBytes = 16384;   // bytes of stream per data message
        double chunkDelayMs = 0.0;        // pause before each data message: a slow stream
        double sendFraction = 1.0;        // below 1: the stream ends early, the complete command still follows
        std::string startName;            // when set, the start command names this path instead
        bool unknownLength = false;       // the start command announces no length (0 samples)
        bool stallAfterFraction = false;  // with sendFraction below 1: nothing follows, not even the complete command
    };

    struct Upload
    {
        std::int32_t transferId = 0;
        std::string path;
        std::int64_t announcedSamples = 0;
        SimAudio audio;
        bool completed = false;   // the complete command arrived
        bool cancelled = false;
        std::string error;        // a fault of the stream or a length that differs from the announced one
    };

    struct Stats
    {
        int downloadRequests = 0;
        int downloadsSent = 0;
        // Requests that arrived while an earlier download was still being sent.
        int requestsWhileSending = 0;
        // AUDIO_FILE_DATA of an upload that arrived after its cancel command.
        int dataAfterCancel = 0;
        int statusesSent = 0;
        int floodMessages = 0;
        int bouncesStarted = 0;
    };

    SimFileStore (Send send, Log log);
    ~SimFileStore();

    SimFileStore (const SimFileStore&) = delete;
    SimFileStore& operator= (const SimFileStore&) = delete;

    // --- the scripted tree (paths are "/"-joined names) -------------------------
    void addFolder (const std::string& path);
    void addFile (const std::string& path, SimAudio audio, std::int64_t createdAtMs = 1);
    void setState (const std::string& path, const std::string& state);
    void clear();
    std::string statusXml() const;
    bool hasEntry (const std::string& path) const;
    // The audio a download of the path sends; empty when there is no such file.
    SimAudio fileAudio (const std::string& path) const;

    // --- sending -------------------------------------------------------------------
    void sendStatus();
    void sendProperty (const std::string& path, const std::string& property, const std::string& value);
    void sendPeaks (const std::string& path, int numPoints);
    // Above 0: every status is followed by the peaks (of that many points)
    // of each file not sent before on this connection, as a server does for
    // what it lists.
    void setPeaksWithStatus (int numPoints);
    // Sends the tree on every granted connection (default on).
    void setStatusOnConnect (bool send);
    void setDownloadFaults (const std::string& path, DownloadFaults faults);
    // Every intervalMs (0: as fast as the thread goes) a progress property of
    // path, and on every eighth a status with a file of "Flood" come or gone.
    void startFlood (const std::string& path, double intervalMs);
    void stopFlood();
    // The audio of each bounce result, and its pace: steps progress reports
    // stepMs apart before the result is stored.
    void setBounce (SimAudio result, int steps, double stepMs);
    // Bounce results go to "Bounces/<folder>/" (empty: "Bounces/" itself).
    void setBounceFolder (const std::string& folder);
    // Held: a bounce stays "bouncing" after its progress reports until
    // completeBounce stores its result and sends COMPLETE_BOUNCE.
    void setBounceHeld (bool held);
    void completeBounce();
    // A server that takes CANCEL_BOUNCE in and does nothing about it.
    void setIgnoreCancelBounce (bool ignore);

    // The server's clock ("created_at") runs this far from the client's.
    void setClockOffsetMs (std::int64_t offsetMs);
    // Whether an upload shows as "uploading" while it arrives (default on).
    void setShowUploading (bool show);
    // Whether a finished upload is stored and listed (default on); off, the
    // server takes the upload and its tree never shows the file.
    void setKeepUploads (bool keep);

    // --- what happened --------------------------------------------------------------
    std::vector<std::string> downloadRequests() const;
    std::vector<Upload> uploads() const;
    Stats stats() const;
    // Waits until condition() holds, re-testing after every change.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs) const;

    // --- from the simulator -----------------------------------------------------------
    // A received file-store message (ids 51, 52, 56 to 59, 64, 65, 67, 68).
    void receive (const ClientAudio::msg_base& envelope);
    // A connection was granted: transfers of an earlier one are forgotten.
    void connectionStarted();

private:
    struct Node
    {
        std::string name;
        bool isDir = false;
        std::vector<std::unique_ptr<Node>> children;
        std::shared_ptr<const SimAudio> audio;
        std::int64_t createdAtMs = 0;
        std::string state;
        double progress = -1.0;
    };

    using Outbox = std::vector<Envelope>;
    using Task = std::function<void (Outbox&)>;

    void run();
    void post (Task task);
    void schedule (Clock::time_point due, Task task);

    // With lock held:
    void handle (const ClientAudio::msg_base& e, Outbox& out);
    void handleFileCmd (const ClientAudio::msg_audio_file_cmd& cmd, Outbox& out);
    void handleFileData (const ClientAudio::msg_audio_file_data& data);
    void serveDownload (const std::string& path, Outbox& out);
    void finishUpload (std::int32_t id, Outbox& out);
    void cancelUpload (std::int32_t id, const std::string& path, Outbox& out);
    void startBounce (const std::string& source, Outbox& out);
    void finishBounce (const std::string& path, Outbox& out);
    void floodOnce (Outbox& out);
    void queueStatus (Outbox& out);
    void queuePeaks (const std::string& path, int numPoints, Outbox& out);
    void queueNewPeaks (const Node& node, const std::string& path, Outbox& out);
    Node* find (const std::string& path) const;
    Node* makeFolders (const std::string& path);
    // Detaches the node of path from its parent.
    std::unique_ptr<Node> detach (const std::string& path);
    void writeXml (const Node& node, std::string& out) const;
    std::string uniqueNameIn (const Node& folder, const std::string& name) const;
    std::int64_t nowMs() const;
    void changed() const;

    const Send send;
    const Log log;

    mutable std::mutex lock;
    std::condition_variable wake;
    mutable std::condition_variable eventWake;
    mutable std::uint64_t generation = 0;
    bool stopping = false;
    std::deque<Task> tasks;
    std::multimap<Clock::time_point, Task> scheduled;
    Clock::time_point lastDownloadDue {};

    Node root;
    bool statusOnConnect = true;
    bool showUploading = true;
    bool keepUploads = true;
    int peaksWithStatus = 0;
    std::set<std::string> peaksSent;
    std::int64_t clockOffsetMs = 0;
    std::map<std::string, DownloadFaults> downloadFaults;
    std::int32_t nextTransferId = 1000;
    std::vector<std::string> requests;
    std::map<std::int32_t, Upload> activeUploads;
    std::vector<Upload> finishedUploads;
    std::map<std::int32_t, bool> cancelledIds;
    std::map<std::int32_t, SimWavPackDecoder> decoders;
    Stats counters;

    bool flooding = false;
    std::string floodPath;
    Clock::duration floodInterval {};
    Clock::time_point nextFlood {};
    int floodTick = 0;

    SimAudio bounceAudio = SimAudio::noise (2, 48000, 24, false, 4800, 7);
    int bounceSteps = 4;
    double bounceStepMs = 20.0;
    int bounceCounter = 0;
    std::string bounceFolder;
    bool bounceHeld = false;
    bool ignoreCancelBounce = false;
    std::vector<std::string> heldBounces;

    std::thread worker;
};
}
