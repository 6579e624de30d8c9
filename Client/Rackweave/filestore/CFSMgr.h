#pragma once

#include "AudioFileReceive.h"
#include "AudioFileSend.h"
#include "FileStoreLink.h"
#include "PeakData.h"
#include "TreeTotals.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace rkw
{
class Sender;
class UserSettings;

// The client's model of the rack server's cloud file store: a mirror of the
// server's file tree, the download and upload queues with their transfers,
// the peak data of the server's files and the local folders of downloads.
//
// Threads. One re-entrant manager lock (getLock) guards every member, the
// tree included. The "Session" thread hands the server's messages in; a
// status is read and merged on the store's own status thread, since reading
// a large one alone takes longer than a pause or a ping may wait, and the
// file messages that arrive meanwhile wait behind it and are handled there
// after it, in order. The tree is only changed under the lock, in slices.
// The message thread makes its requests under it, and every reader of the
// tree on the message thread (rebuilding a view, painting, menus, the tabs'
// refresh) takes it around the whole read, since a juce::ValueTree is not
// safe to walk while another thread changes it. ValueTree listeners run
// under the lock on the thread making the change, so they only set flags
// (atomics) for the message thread's next refresh.
// The three busy tests and the total size are atomics published under the
// lock at the end of every change, kept up to date change by change
// (TreeTotals): the audio thread and the views read them without waiting or
// walking the tree, however long a merge, a download's decoding or an
// upload's shutdown holds the lock.
// While holding the lock the manager takes the send queue's lock, the
// settings lock, its own message queue's lock and JUCE's internal locks;
// none of those is ever held while taking the manager lock, and the manager
// never calls into the session.
//
// Uploads count as done when the server's tree shows the file: its state
// leaves "uploading", or its "created_at" (the server's clock) is no earlier
// than the request time (the client's clock). A server clock running behind
// the client's leaves only the first sign; a server that never shows the
// state keeps the upload pending until the connection ends.
class CFSMgr : public juce::ActionBroadcaster,
               public FileStoreLink,
               private juce::ValueTree::Listener
{
public:
    struct UploadRequest
    {
        juce::File localFile;
        juce::String serverPath;
    };

    struct UploadWatchEntry
    {
        juce::String lastState;
        juce::int64 queuedAtMs = 0;
    };

    struct Counters
    {
        int uploadsQueued = 0, uploadsDone = 0, downloadsQueued = 0, downloadsDone = 0;
    };

    static constexpr const char* fileTreeUpdatedMessage = "file tree updated";

    CFSMgr (std::shared_ptr<Sender> sender, UserSettings* userSettings);
    ~CFSMgr() override;

    // --- Session thread ----------------------------------------------------------
    // Ids 51 to 55; any other id throws "cfs mgr, unknown message: " and the id.
    void handleMessage (const EnvelopePtr& envelope) override;
    // A status is being read or merged, or file messages wait behind one.
    bool isMergingStatus() const { return mergingStatus.load(); }
    void reset() override;
    // Ends the current download when the server has not started it, or has
    // sent nothing more of it, for the download time-out: the queue moves on
    // and the user is told.
    void checkTimeouts() override;
    void setDownloadTimeoutMs (int ms) { downloadTimeoutMs.store (ms); }
    static constexpr int defaultDownloadTimeoutMs = 60000;

    // --- any thread, lock-free -------------------------------------------------------
    bool isBouncing() const override { return bouncing.load(); }
    bool hasPendingUploads() const override { return pendingUploads.load(); }
    bool hasPendingDownloads() const override { return pendingDownloads.load(); }

    std::unique_ptr<LiveUpload> createLiveUpload (double sampleRate, int numChannels,
                                                  std::function<void (int uploadId)> onComplete) override;

    // --- requests (message thread) -----------------------------------------------------
    // Transfers are refused while no server is connected (logged): the send
    // queue would drop their requests and the store would wait for answers
    // that never come. The tabs tell the user with notConnectedTitle.
    static constexpr const char* notConnectedTitle = "Not Connected";
    static juce::String notConnectedMessage (const juce::String& what)
    {
        return "Connect to a rack server to " + what + ".";
    }
    bool canTransfer() const;
    void queueDownload (const juce::String& path);
    void queueDownloadInto (const juce::String& path, const juce::String& subFolder);
    void queueFolderDownload (const juce::String& folderPath);
    void queueUpload (const juce::File& localFile, const juce::String& serverPath);
    void cancelUpload (const juce::String& serverPath);
    void moveEntity (const juce::String& sourcePath, const juce::String& destinationFolderPath);
    void deleteEntity (const juce::String& path);
    // False, logged, when the name is not one plain name (refusedNameMessage
    // tells the user why); nothing changes then.
    bool renameEntity (const juce::String& path, const juce::String& newName);
    bool newFolder (const juce::String& parentPath, const juce::String& name);
    static constexpr const char* refusedNameTitle = "Invalid Name";
    static juce::String refusedNameMessage (const juce::String& name)
    {
        return "\"" + name + "\" cannot be used: a name may not be empty, \".\" or \"..\", begin with \"~\", "
               "or hold \"/\", \"\\\" or control characters.";
    }
    void duplicateEntity (const juce::String& path);

    // --- getters ------------------------------------------------------------------------
    // The live tree (shared nodes): walk it only while holding getLock().
    juce::ValueTree getTree() const;
    juce::ValueTree getNode (const juce::String& path) const;
    // The bytes of every file in the tree; lock-free.
    juce::int64 getTotalSize() const { return totalBytes.load(); }
    PeakData getPeaks (const juce::String& path) const;
    Counters getCounters() const;
    Notice getNotice() const override;
    const juce::CriticalSection& getLock() const { return lock; }
    // "recorderWavDir" when it names an existing folder by an absolute path,
    // else the user's home folder.
    juce::File getDownloadFolder() const;

    // The first child of parent with that "name"; invalid when none has it.
    static juce::ValueTree childNamed (const juce::ValueTree& parent, const juce::var& name);
    // The node below start named by the "/"-separated path; the empty path
    // is start itself. Invalid when a segment matches no child.
    static juce::ValueTree findNode (const juce::ValueTree& start, const juce::String& path);
    // Makes local hold exactly what remote holds, changing only what differs
    // (in one go). A received status is merged into a private twin of the
    // live tree, outside the lock; only what differs is then changed in the
    // live tree, in slices of mergeSliceMs under the lock, so the message
    // thread never waits long for it.
    static void mergeTree (juce::ValueTree local, const juce::ValueTree& remote);
    static constexpr double mergeSliceMs = 2.0;

private:
    // Holds the lock for one operation and publishes the busy tests at its end.
    class Change;

    // Any message but a status, under the lock.
    void handleNow (const ClientAudio::msg_base& envelope);
    // The status thread's work: the status, then what waited behind it.
    void workThrough (EnvelopePtr status, std::uint64_t generation);
    void handleFileCmd (const ClientAudio::msg_audio_file_cmd& cmd);
    void handleFileData (const ClientAudio::msg_audio_file_data& data);
    void handleFileStatus (const ClientAudio::msg_audio_file_status& status, std::uint64_t generation);
    void mergeInSlices (const juce::ValueTree& received, std::uint64_t generation);
    bool takeTwin (const juce::ValueTree& live, std::uint64_t generation);
    // Under the lock: the status of that generation may still change the tree.
    bool isCurrent (std::uint64_t generation) const { return generation == treeGeneration.load() && ! stopping.load(); }
    // Every property change of the live tree goes through these, so that
    // the totals see the value it replaces.
    void setNodeProperty (juce::ValueTree& node, const juce::Identifier& property, const juce::var& value);
    void removeNodeProperty (juce::ValueTree& node, const juce::Identifier& property);
    void markPending (juce::ValueTree& node);
    void clearMark (juce::ValueTree& node);
    // Every change to the live tree comes here (under the lock).
    void liveTreeChanged();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { liveTreeChanged(); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { liveTreeChanged(); }
    void handleFileProperty (const ClientAudio::msg_audio_file_property& property);
    void handleFilePeaks (const ClientAudio::msg_audio_file_peaks& peaks);

    void checkPendingUploads();
    void startNextDownload();
    void startNextUpload();
    void onUploadFinished (int uploadId);
    void finishDownload (int transferId);
    void giveUpCurrentDownload();
    void tellUser (const juce::String& text);
    void countUploadDone();
    void countDownloadDone();
    void publishBusy();
    juce::File targetFor (const juce::String& path) const;
    void push (EnvelopePtr envelope);
    static void log (const juce::String& text);

    std::int32_t nextUploadId = 0;
    juce::ValueTree fileTree;
    std::shared_ptr<Sender> sender;
    UserSettings* userSettings;
    std::shared_ptr<int> aliveToken;
    std::map<std::int32_t, std::unique_ptr<AudioFileReceive>> receivers;
    std::map<std::int32_t, juce::String> downloadPaths;
    std::map<std::int32_t, std::unique_ptr<AudioFileSend>> uploads;
    std::deque<UploadRequest> uploadQueue;
    std::deque<juce::String> downloadQueue;
    juce::String currentDownload;
    // The watch on currentDownload: when it last showed life (its request,
    // its start command, its latest data; millisecond counter, never 0 while
    // watched), and once started, the transfer id it came under.
    juce::uint32 currentDownloadSeenMs = 0;
    bool currentDownloadStarted = false;
    std::int32_t currentDownloadId = 0;
    // Transfers the server started without being asked: their data and
    // completion count for nothing.
    std::set<std::int32_t> ignoredTransfers;
    std::atomic<int> downloadTimeoutMs { defaultDownloadTimeoutMs };
    Notice notice;
    // A private copy of the live tree for the merge (only the thread that
    // handles the statuses touches it). It is the live tree's twin while
    // liveUntouched holds: nothing but the merge has changed the live tree
    // since the twin was taken.
    juce::ValueTree twin;
    bool liveUntouched = false;
    // The merge's own changes to the live tree, under the lock.
    bool merging = false;
    TreeTotals totals;
    // A status was handed to the status thread and its work is not done;
    // the messages that came meanwhile, in order. Under a lock of their own
    // (taken after the manager lock, never before it), so that handing a
    // message in never waits for a slice of the merge.
    std::mutex queueLock;
    bool statusInHand = false;
    std::deque<EnvelopePtr> waitingMessages;
    // Counts the trees (reset counts up, under the manager lock): a status
    // of an earlier one changes nothing.
    std::atomic<std::uint64_t> treeGeneration { 0 };
    std::atomic<bool> stopping { false };
    std::int32_t uploadsQueued = 0;
    std::int32_t uploadsDone = 0;
    std::int32_t downloadsQueued = 0;
    std::int32_t downloadsDone = 0;
    std::map<juce::String, UploadWatchEntry> uploadWatch;
    std::map<juce::String, juce::String> localFolders;
    std::map<juce::String, PeakData> peaks;
    juce::CriticalSection lock;

    std::atomic<bool> bouncing { false };
    std::atomic<bool> pendingUploads { false };
    std::atomic<bool> pendingDownloads { false };
    std::atomic<juce::int64> totalBytes { 0 };
    std::atomic<bool> mergingStatus { false };
    // Last: it ends first, before anything its work touches goes.
    juce::ThreadPool statusThread { 1 };

    JUCE_DECLARE_NON_COPYABLE (CFSMgr)
};
}
