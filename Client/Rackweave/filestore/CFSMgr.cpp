/*
 * Holds the client's copy of the server's file tree and runs its uploads and downloads, one of
 * each at a time. Server messages enter through handleMessage(); a tree status goes to
 * statusThread, which merges it in short slices while later messages wait behind it in order.
 * Requests mark or edit the local tree where the path is found and then message the server. State
 * is guarded by lock, mostly through Change, which also publishes the busy flags. Where both locks
 * are needed, lock is taken before queueLock. treeGeneration lets a merge in progress notice a
 * reset.
 */
#include "CFSMgr.h"

#include "AudioStreamSend.h"
#include "BoundedXml.h"
#include "LogText.h"
#include "MessageIds.h"
#include "SafeServerPath.h"
#include "TreeCopy.h"
#include "TreeEdits.h"
#include "TreeMerge.h"
#include "Sender.h"
#include "UserSettings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

namespace rkw
{
namespace
{
using Id = ClientAudio::msg_base;

const juce::Identifier nameId ("name");
const juce::Identifier stateId ("state");
const juce::Identifier progressId ("progress");
const juce::Identifier sizeId ("size");
const juce::Identifier createdAtId ("created_at");
const juce::Identifier fileType ("file");
const juce::Identifier dirType ("dir");

// 0.376 becomes 0.38. Progress between 0 and 1 thus takes at most 101 values, which limits how
// often a transfer changes the tree.
float roundToHundredths (float x)
{
    return std::round (x * 100.0f) / 100.0f;
}

// The states this class sets itself. Clean-up after a failed upload removes just these and leaves
// another state from the server in place.
bool isClientMark (const juce::String& state)
{
    return state == "pending" || state == "uploading" || state == "downloading";
}

juce::String describeEntity (const juce::String& path)
{
    return path.isEmpty() ? juce::String ("(root)") : path;
}
}

// Every operation runs inside one of these: the whole body under the lock,
// and the busy tests published from the state it leaves.
class CFSMgr::Change
{
public:
    // The lock is re-entrant, so a Change may be opened while the same thread already holds one,
    // as workThrough() does around handleNow().
    explicit Change (const CFSMgr& m) : manager (const_cast<CFSMgr&> (m)), scoped (m.lock) {}
    // The destructor's body runs before the members are destroyed, so publishing still happens
    // under the lock.
    ~Change() { manager.publishBusy(); }

private:
    CFSMgr& manager;
    const juce::ScopedLock scoped;
};

CFSMgr::CFSMgr (std::shared_ptr<Sender> s, UserSettings* settings)
    : sender (std::move (s)),
      userSettings (settings),
      aliveToken (std::make_shared<int> (0))
{
    // Follows whatever tree fileTree is given.
    fileTree.addListener (this);
}

CFSMgr::~CFSMgr()
{
    // The status thread gives up its work at its next look and ends before
    // anything it reaches goes.
    stopping.store (true);
    // Waits without a time limit, and before the lock is taken: the job needs that lock to finish,
    // so holding it here would deadlock.
    statusThread.removeAllJobs (true, -1);
    // Completions still queued on the executor find no manager.
    aliveToken.reset();
    const juce::ScopedLock sl (lock);
    fileTree.removeListener (this);
    // The upload threads end before anything they might reach goes.
    uploads.clear();
    receivers.clear();
}

void CFSMgr::log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

//==============================================================================
// Messages from the server

void CFSMgr::handleMessage (const EnvelopePtr& envelope)
{
    if (envelope == nullptr)
        return;
    const auto id = envelope->id();
    if (id != Id::AUDIO_FILE_CMD && id != Id::AUDIO_FILE_DATA && id != Id::AUDIO_FILE_STATUS
        && id != Id::AUDIO_FILE_PROPERTY && id != Id::AUDIO_FILE_PEAKS)
        throw std::runtime_error ("cfs mgr, unknown message: " + std::to_string ((int) id));

    {
        // While a status is in hand, messages of each accepted kind are queued, so that a property
        // or a completion cannot overtake the tree it refers to.
        const std::lock_guard<std::mutex> queued (queueLock);
        if (statusInHand)
        {
            waitingMessages.push_back (envelope);
            return;
        }
        if (id == Id::AUDIO_FILE_STATUS)
        {
            statusInHand = true;
            mergingStatus.store (true);
            // The generation is captured on arrival. If reset() runs before the job does, the
            // numbers differ and the status is dropped.
            statusThread.addJob ([this, envelope, generation = treeGeneration.load()] { workThrough (envelope, generation); });
            return;
        }
    }
    // Called with queueLock released: workThrough() takes lock first and queueLock second, and the
    // opposite nesting here could deadlock.
    handleNow (*envelope);
}

// A status has no case here, since handleMessage() and workThrough() route it to
// handleFileStatus(), which must not hold the lock throughout.
void CFSMgr::handleNow (const ClientAudio::msg_base& envelope)
{
    const Change change (*this);
    switch (envelope.id())
    {
        case Id::AUDIO_FILE_CMD:      handleFileCmd (envelope.audio_file_cmd()); break;
        case Id::AUDIO_FILE_DATA:     handleFileData (envelope.audio_file_data()); break;
        case Id::AUDIO_FILE_PROPERTY: handleFileProperty (envelope.audio_file_property()); break;
        case Id::AUDIO_FILE_PEAKS:    handleFilePeaks (envelope.audio_file_peaks()); break;
        default:                      break;
    }
}

// Runs as one job until the backlog is empty. A further status in the backlog becomes the next
// turn of the outer loop, so it needs no second job.
void CFSMgr::workThrough (EnvelopePtr status, std::uint64_t generation)
{
    for (;;)
    {
        try
        {
            handleFileStatus (status->audio_file_status(), generation);
        }
        catch (const std::exception& e)
        {
            // A status that fails costs just itself; the messages behind it are still handled.
            log ("ERROR, cfs mgr, file status not merged: " + LogText::ofException (e));
        }
        // What waited behind it, in order, up to the next status. Each is
        // taken from the queue and handled under one hold of the lock, so
        // that no reset comes between the two.
        for (;;)
        {
            const Change change (*this);
            EnvelopePtr next;
            {
                const std::lock_guard<std::mutex> queued (queueLock);
                // Testing for an empty queue and clearing statusInHand happen in one hold of
                // queueLock. Otherwise a message could be queued between the two and stay there
                // with no job to take it.
                if (waitingMessages.empty() || stopping.load())
                {
                    waitingMessages.clear();
                    statusInHand = false;
                    mergingStatus.store (false);
                    return;
                }
                next = waitingMessages.front();
                waitingMessages.pop_front();
            }
            if (next->id() == Id::AUDIO_FILE_STATUS)
            {
                status = next;
                // reset() empties the queue while holding lock, which is held here too, so a
                // status still found in it belongs to the present generation.
                generation = treeGeneration.load();
                break;
            }
            try
            {
                handleNow (*next);
            }
            catch (const std::exception& e)
            {
                // No session job to fail here: the message is lost, the connection is not.
                log ("ERROR, cfs mgr, a file message after a status: " + LogText::ofException (e));
            }
        }
    }
}

// Gives the local file a download is written to, or an empty File when it must not be written. For
// Songs/take1.wav the name is take1.wav, placed in the folder recorded in localFolders or else
// directly in the download folder.
juce::File CFSMgr::targetFor (const juce::String& path) const
{
    // The local name is the path's last element, or the whole path when that
    // is empty; either way it must be one safe element.
    auto name = SafeServerPath::lastSegment (path);
    if (name.isEmpty())
        name = path;

    const auto downloads = getDownloadFolder();
    const auto folder = localFolders.count (path) != 0 ? juce::File (localFolders.at (path)) : downloads;
    const auto target = SafeServerPath::resolve (folder, name);
    // The recorded folder is tested against the download folder as set now, which may have changed
    // since the download was requested.
    if (target == juce::File() || ! target.isAChildOf (downloads))
        return {};
    // The text says inside; a folder link on the way may still lead out.
    if (! SafeServerPath::isReallyInside (downloads, target))
    {
        log ("ERROR, cfs mgr, the download's folder leads outside the download folder (a link?): "
             + target.getParentDirectory().getFullPathName());
        return {};
    }
    return target;
}

// Command 0 starts a download and 1 completes it; other values have no effect.
void CFSMgr::handleFileCmd (const ClientAudio::msg_audio_file_cmd& cmd)
{
    const auto path = juce::String::fromUTF8 (cmd.file_name().c_str());
    const auto id = cmd.id();

    if (cmd.cmd() == 0)
    {
        // Only the download this client asked for may start: a server cannot
        // make the client write a file it did not request.
        if (path != currentDownload || currentDownload.isEmpty())
        {
            // Its data and completion are ignored with it.
            log ("ERROR, cfs mgr, start of a download not requested, ignored: " + LogText::outside (path));
            // Remembering the id keeps its later completion from being counted or from starting
            // the next download.
            ignoredTransfers.insert (id);
            return;
        }
        // A server may use an id again that an abandoned download had.
        ignoredTransfers.erase (id);
        currentDownloadStarted = true;
        currentDownloadId = id;
        currentDownloadSeenMs = juce::Time::getMillisecondCounter() | 1;

        const auto target = targetFor (path);
        // Removing a receiver left under a reused id discards its unfinished output before the new
        // one is made.
        receivers.erase (id);
        // Recorded even if no receiver follows below: finishDownload() needs the path to clear the
        // mark and free the slot for the next download.
        downloadPaths[id] = path;
        if (target == juce::File())
        {
            // No receiver: its data is ignored, its completion counts it done.
            log ("ERROR, cfs mgr, unsafe file name from the server, download skipped: " + LogText::outside (path));
            return;
        }
        if (! target.hasFileExtension ("wav;bwf;aif;aiff"))
        {
            // Only WAV and AIFF files can be written; anything else would
            // fail inside the receiver.
            log ("ERROR, cfs mgr, not a WAV or AIFF file name, download skipped: " + LogText::outside (path));
            return;
        }
        // The limit is in bytes, not characters; a letter such as ü takes two in UTF-8.
        if (target.getFileName().getNumBytesAsUTF8() > (size_t) WavPackStreamDecoder::maxFileNameBytes)
        {
            log ("ERROR, cfs mgr, file name longer than a local file name can be, download skipped: " + LogText::outside (path));
            return;
        }
        // The receiver writes its target at destruction, and only if setComplete() was called, so
        // erasing it from the map is what finishes or abandons the file.
        receivers[id] = std::make_unique<AudioFileReceive> (target, cmd.time_reference(), cmd.num_samples());
        return;
    }

    if (cmd.cmd() == 1)
        finishDownload (id);
}

// Closes a download whether or not it had a receiver, so skipped and failed ones also count and
// let the queue move on. The order matters: startNextDownload() does nothing until both
// currentDownload is cleared and the receivers are gone.
void CFSMgr::finishDownload (int id)
{
    if (ignoredTransfers.erase (id) != 0)
        return;
    const auto known = downloadPaths.find (id);
    if (known != downloadPaths.end())
    {
        // A copy, because erasing the map entry below would destroy the string while it is still
        // in use.
        const auto p = known->second;
        if (auto node = findNode (fileTree, p); node.isValid())
        {
            clearMark (node);
        }
        if (p == currentDownload)
        {
            currentDownload.clear();
            currentDownloadSeenMs = 0;
            currentDownloadStarted = false;
        }
        localFolders.erase (p);
        downloadPaths.erase (known);
    }

    // The receiver's destructor completes or discards the local file.
    if (const auto receiver = receivers.find (id); receiver != receivers.end())
    {
        // Must come before the erase, as the destructor treats a download without its complete
        // command as cut short.
        receiver->second->setComplete();
        receivers.erase (receiver);
    }
    countDownloadDone();
    startNextDownload();
}

void CFSMgr::handleFileData (const ClientAudio::msg_audio_file_data& data)
{
    // Data for the current download restarts the timeout, even if it has no receiver because its
    // file name was refused.
    if (currentDownloadStarted && data.id() == currentDownloadId)
        currentDownloadSeenMs = juce::Time::getMillisecondCounter() | 1;

    const auto found = receivers.find (data.id());
    if (found == receivers.end())
        return;

    auto& receiver = *found->second;
    try
    {
        receiver.push (data.data().data(), (int) data.data().size());
    }
    catch (const std::exception& e)
    {
        // This download is lost, the connection and the queue are not: its
        // completion still counts it done and starts the next one.
        const auto path = downloadPaths.count (data.id()) != 0 ? downloadPaths.at (data.id()) : juce::String();
        log ("ERROR, cfs mgr, download of " + LogText::outside (path) + " failed and is skipped: " + LogText::ofException (e));
        receivers.erase (found);
        return;
    }

    const auto path = downloadPaths.find (data.id());
    if (path == downloadPaths.end())
        return;

    const auto total = receiver.getTotalSamples();
    // A total below 1 means the length was not announced; progress then stays at 0 and no division
    // by zero occurs.
    const float fraction = total < 1 ? 0.0f : (float) receiver.getSamplesWritten() / (float) total;
    const float p = roundToHundredths (fraction);
    // Written only when the rounded value changes. Going from 44100 to 44400 of 100000 samples
    // stays at 0.44 and leaves the tree alone, which spares a merge in progress from restarting.
    // The stored double came from a float, so comparing it as a float is exact.
    if (auto node = findNode (fileTree, path->second); node.isValid())
        if (! node.hasProperty (progressId) || (float) (double) node.getProperty (progressId) != p)
            setNodeProperty (node, progressId, (double) p);
}

// Parses and merges one status on the status thread. The lock is taken in short pieces by the
// functions it calls, so messages and requests are not held up for a whole tree.
void CFSMgr::handleFileStatus (const ClientAudio::msg_audio_file_status& status, std::uint64_t generation)
{
    juce::ValueTree received;
    const auto& text = status.status();
    // The server's tree is outside input: read only when the parser can read
    // it safely, and read all of it (a NUL must not end it early as a C
    // string would, leaving a shorter document that may still parse). One
    // that cannot be read merges as an empty tree, as the server would have
    // no files.
    const auto bytes = juce::String ((juce::int64) text.size());
    if (text.find ('\0') != std::string::npos)
        log ("ERROR, cfs mgr, file status holds a NUL character and cannot be read (" + bytes + " bytes)");
    else if (auto xml = rkw::BoundedXml::parse (juce::String::fromUTF8 (text.data(), (int) text.size())))
        received = juce::ValueTree::fromXml (*xml);
    else if (! text.empty())
        log ("ERROR, cfs mgr, file status cannot be read (" + bytes + " bytes)");

    mergeInSlices (received, generation);
    {
        // The new tree may show that a watched upload has arrived. After a reset neither this
        // check nor the notification takes place.
        const Change change (*this);
        if (! isCurrent (generation))
            return;
        checkPendingUploads();
    }
    // Sent after the Change has ended, so that the lock is free and the busy flags are already
    // published.
    sendActionMessage (fileTreeUpdatedMessage);
}

void CFSMgr::mergeInSlices (const juce::ValueTree& received, std::uint64_t generation)
{
    // The first tree becomes the live one as it is; its twin and its totals
    // are made before anyone else can see it.
    bool first = false;
    {
        const juce::ScopedLock sl (lock);
        first = ! fileTree.isValid();
    }
    if (first)
    {
        // An unreadable first status leaves the store without a tree, so the next one is again
        // treated as the first.
        if (! received.isValid())
            return;
        // Copying and counting need no lock, as nobody else has the received tree yet.
        auto copy = received.createCopy();
        const auto sums = TreeTotals::count (received);
        const Change change (*this);
        if (! isCurrent (generation))
            return;
        // Tested again because the lock was released in between. If a tree has appeared meanwhile,
        // the normal merge below is used.
        if (! fileTree.isValid())
        {
            fileTree = received;
            twin = std::move (copy);
            totals.assign (sums);
            liveUntouched = true;
            return;
        }
    }

    // The received tree is merged into the twin here, outside the lock, and
    // what that changed is then changed in the live tree in slices. An
    // outside change to the live tree meanwhile (a request from the message
    // thread, a transfer's mark) stales the twin: the merge starts again from
    // a new copy, and after a few such restarts finishes in one go.
    constexpr int restartsBeforeOneGo = 3;
    for (int restarts = 0;; ++restarts)
    {
        juce::ValueTree live;
        {
            const Change change (*this);
            if (! isCurrent (generation) || ! fileTree.isValid())
                return;
            // ValueTree is a reference to shared nodes, and comparing two of them tests for the
            // same node. The later comparison with fileTree thus detects a replaced tree, not
            // differing contents.
            live = fileTree;
            // Rounds 0, 1 and 2 try the sliced way; round 3 merges everything under one hold of
            // the lock, so steady outside changes cannot postpone the result for ever.
            if (restarts >= restartsBeforeOneGo)
            {
                // The twin is dropped, so the live tree's listener may see these changes.
                TreeMerge::mergeAll (fileTree, received, nullptr, &totals);
                liveUntouched = false;
                return;
            }
        }
        // A failed copy counts as a restart as well. If the cause was a reset, the generation test
        // at the top of the next round ends the work.
        if (! takeTwin (live, generation))
            continue;

        // In steps only so that the store's end need not wait for all of it.
        TreeEdits edits;
        // Merging into the twin also records the edits, which are then replayed on the live tree.
        // The loop's body runs after each unfinished step and just looks for the store's end.
        for (TreeMerge merge (twin, received, &edits); ! merge.step (mergeSliceMs * 10);)
            if (stopping.load())
                return;
        for (;;)
        {
            auto progress = TreeEdits::Progress::mismatch;
            {
                const Change change (*this);
                if (! isCurrent (generation))
                    return;
                // Slices already applied stay in the live tree; the next round copies it with them
                // and merges the rest.
                if (fileTree != live || ! liveUntouched)
                    break;
                // Marks the changes as the merge's own, so that the listener does not declare the
                // twin stale. The old value comes back at the end of the scope, also after an
                // exception.
                const juce::ScopedValueSetter<bool> own (merging, true);
                progress = edits.apply (fileTree, mergeSliceMs, &totals);
                if (progress == TreeEdits::Progress::mismatch)
                {
                    log ("ERROR, cfs mgr, the file tree's copy no longer matched it, merged again");
                    liveUntouched = false;
                }
            }
            // Twin and live tree now agree, so the next status can reuse the twin if nothing else
            // changes the tree before then.
            if (progress == TreeEdits::Progress::finished)
                return;
            if (progress == TreeEdits::Progress::mismatch)
                break;
            // Long enough for a thread waiting on the lock to take it.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
}

// Makes sure twin equals the live tree, and returns false if that tree changed, was replaced or
// was reset during the copying. An unchanged twin from the previous merge is reused without
// copying.
bool CFSMgr::takeTwin (const juce::ValueTree& live, std::uint64_t generation)
{
    {
        const juce::ScopedLock sl (lock);
        if (twin.isValid() && liveUntouched && fileTree == live)
            return true;
        // From here on an outside change stales the copy being made.
        liveUntouched = true;
    }
    // Touched without the lock, because the merge on the status thread is what uses the twin;
    // other threads signal through liveUntouched.
    twin = {};
    TreeCopy copy (live);
    for (;;)
    {
        bool finished = false;
        {
            const juce::ScopedLock sl (lock);
            // Tested before each slice: a change made while the lock was free could lie in a part
            // already copied, so the whole copy is given up.
            if (fileTree != live || ! liveUntouched || ! isCurrent (generation))
                return false;
            finished = copy.step (mergeSliceMs);
        }
        if (finished)
        {
            twin = copy.result();
            return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

// Marks the twin as stale unless the change comes from the merge's own slices, which the twin
// already contains.
void CFSMgr::liveTreeChanged()
{
    if (! merging)
        liveUntouched = false;
}

void CFSMgr::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Totals follow added and removed subtrees through the listener, while property changes made
    // by this class reach them through setNodeProperty() and removeNodeProperty().
    totals.childAdded (parent, child);
    liveTreeChanged();
}

void CFSMgr::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    totals.childRemoved (parent, child);
    liveTreeChanged();
}

// Properties of tree nodes should be changed through here: the totals are told first, while the
// node still has its old value to subtract.
void CFSMgr::setNodeProperty (juce::ValueTree& node, const juce::Identifier& property, const juce::var& value)
{
    totals.propertyChanging (node, property, &value);
    node.setProperty (property, value, nullptr);
}

void CFSMgr::removeNodeProperty (juce::ValueTree& node, const juce::Identifier& property)
{
    // The null pointer stands for no new value, that is, removal.
    totals.propertyChanging (node, property, nullptr);
    node.removeProperty (property, nullptr);
}

// Setting progress to 0 also overwrites what an earlier transfer of the same file may have left.
void CFSMgr::markPending (juce::ValueTree& node)
{
    setNodeProperty (node, stateId, "pending");
    setNodeProperty (node, progressId, 0);
}

void CFSMgr::clearMark (juce::ValueTree& node)
{
    removeNodeProperty (node, stateId);
    removeNodeProperty (node, progressId);
}

void CFSMgr::handleFileProperty (const ClientAudio::msg_audio_file_property& message)
{
    auto node = findNode (fileTree, juce::String::fromUTF8 (message.file_name().c_str()));
    if (! node.isValid())
        return;

    const auto property = juce::String::fromUTF8 (message.property().c_str());
    const auto value = juce::String::fromUTF8 (message.value().c_str());
    if (property.isEmpty())
        return;
    // Progress is stored as a rounded number, so a text of 0.376 becomes 0.38; other properties
    // keep the text as it came.
    if (property == "progress")
        setNodeProperty (node, progressId, (double) roundToHundredths (value.getFloatValue()));
    else
        setNodeProperty (node, juce::Identifier (property), value);

    // The property may be the state of a file being uploaded, and leaving the uploading state is
    // one of the signs that the upload is done.
    checkPendingUploads();
}

void CFSMgr::handleFilePeaks (const ClientAudio::msg_audio_file_peaks& message)
{
    PeakData data;
    const auto numChannels = message.num_channels();
    const auto values = (juce::int64) message.peaks_size();
    if (numChannels > 0 && message.num_points() > 0)
    {
        // Only whole points that arrived are stored; nothing past the
        // received values is read.
        const auto pointsReceived = values / (2 * (juce::int64) numChannels);
        // Each point takes two values per channel. With 2 channels, 100 points announced and 303
        // values received, 303 / 4 gives 75 points and the last 3 values are dropped.
        const auto points = juce::jmin ((juce::int64) message.num_points(), pointsReceived);
        // No whole point means no peak data at all, whatever channel count
        // the message claims.
        if (points > 0)
            data.channels.assign ((size_t) numChannels, std::vector<MinMax> ((size_t) points));
        for (juce::int64 p = 0; p < points; ++p)
            for (int c = 0; c < numChannels; ++c)
            {
                // Values are ordered by point, then channel, then minimum and maximum. For channel
                // 1 of point 3 in a stereo file at is 14, so values 14 and 15 are used.
                const auto at = (int) (2 * (p * numChannels + c));
                data.channels[(size_t) c][(size_t) p] = { message.peaks (at), message.peaks (at + 1) };
            }
    }
    // Stored even when empty, so a message without usable points replaces earlier peaks of that
    // file.
    peaks[juce::String::fromUTF8 (message.file_name().c_str())] = std::move (data);
}

void CFSMgr::mergeTree (juce::ValueTree local, const juce::ValueTree& remote)
{
    TreeMerge::mergeAll (std::move (local), remote);
}

juce::ValueTree CFSMgr::childNamed (const juce::ValueTree& parent, const juce::var& name)
{
    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        auto child = parent.getChild (i);
        // The first match wins if two children have the same name.
        if (child.getProperty (nameId) == name)
            return child;
    }
    return {};
}

// Walks down one level per path element: Songs/take1.wav looks for Songs below start and for
// take1.wav below that. An empty path gives start itself, and a missing element gives an invalid
// node.
juce::ValueTree CFSMgr::findNode (const juce::ValueTree& start, const juce::String& path)
{
    if (path.isEmpty() || ! start.isValid())
        return start;

    juce::StringArray segments;
    segments.addTokens (path, "/", {});
    auto node = start;
    for (const auto& segment : segments)
    {
        node = childNamed (node, segment);
        if (! node.isValid())
            return {};
    }
    return node;
}

// Decides from the tree when an upload counts as done, since a finished send does not yet mean
// that the server shows the file. Entries whose node is not in the tree yet stay watched.
void CFSMgr::checkPendingUploads()
{
    for (auto it = uploadWatch.begin(); it != uploadWatch.end();)
    {
        const auto node = findNode (fileTree, it->first);
        if (! node.isValid() || ! fileTree.isValid())
        {
            ++it;
            continue;
        }

        auto& entry = it->second;
        const auto state = node.getProperty (stateId).toString();
        // Either sign is enough: the state was uploading at the last look and no longer is, or the
        // file was created at or after the time it was queued. Both times are compared as
        // milliseconds, so queued at 5000 and created at 5200 is done.
        const bool done = (entry.lastState == "uploading" && state != "uploading")
                       || (entry.queuedAtMs >= 1 && (juce::int64) node.getProperty (createdAtId) >= entry.queuedAtMs);
        // Stored after the test, because the test compares the new state with the one from the
        // previous look.
        entry.lastState = state;
        if (done)
        {
            it = uploadWatch.erase (it);
            countUploadDone();
        }
        else
        {
            ++it;
        }
    }
}

// Counts run per batch and return to 0 together when the batch is done. With 3 queued, done goes
// to 1, then 2, and the third sets both to 0. A file queued meanwhile enlarges the same batch.
void CFSMgr::countUploadDone()
{
    ++uploadsDone;
    if (uploadsQueued > 0 && uploadsDone >= uploadsQueued)
        uploadsQueued = uploadsDone = 0;
}

void CFSMgr::countDownloadDone()
{
    ++downloadsDone;
    if (downloadsQueued > 0 && downloadsDone >= downloadsQueued)
        downloadsQueued = downloadsDone = 0;
}

// Copies the state into atomics so that the busy tests can be read without the lock. Since a
// finished batch sets its counters to 0, queued above 0 means there is still work.
void CFSMgr::publishBusy()
{
    bouncing.store (totals.get().bouncing > 0);
    totalBytes.store (totals.get().bytes);
    pendingUploads.store (uploadsQueued > 0);
    pendingDownloads.store (downloadsQueued > 0);
}

void CFSMgr::reset()
{
    const Change change (*this);
    fileTree = {};
    liveUntouched = false;
    totals.clear();
    // A status still in hand, and what waits behind it, belong to the tree that went.
    ++treeGeneration;
    {
        const std::lock_guard<std::mutex> queued (queueLock);
        // statusInHand is left alone: the job still running clears it itself once it finds the
        // queue empty.
        waitingMessages.clear();
    }
    // None of these receivers has its complete command, so their unfinished files are discarded
    // and the targets keep their contents.
    receivers.clear();
    downloadPaths.clear();
    // Destroying an upload stops its thread and waits for it to end.
    uploads.clear();
    uploadQueue.clear();
    downloadQueue.clear();
    currentDownload.clear();
    currentDownloadSeenMs = 0;
    currentDownloadStarted = false;
    ignoredTransfers.clear();
    localFolders.clear();
    peaks.clear();
    uploadWatch.clear();
    nextUploadId = 0;
    uploadsQueued = uploadsDone = downloadsQueued = downloadsDone = 0;
}

void CFSMgr::checkTimeouts()
{
    // While a status is in hand, what of the current download waits behind
    // it has come: the watch looks again once it is handled. And the session
    // thread never waits for a slice of the merge here.
    if (mergingStatus.load())
        return;
    const juce::ScopedTryLock attempt (lock);
    if (! attempt.isLocked())
        return;
    // Takes the lock a second time on the same thread, which is allowed, so that the busy flags
    // are published on leaving.
    const Change change (*this);
    if (currentDownload.isEmpty() || currentDownloadSeenMs == 0)
        return;
    // The time is kept odd so that 0 can mean none: it may lie a millisecond
    // ahead, which must read as no time gone, not as 49 days.
    const auto sinceSeen = (juce::int32) (juce::Time::getMillisecondCounter() - currentDownloadSeenMs);
    // If the clock read 1000, the stored time is 1001; a look within the same millisecond gives
    // -1, which is raised to 0.
    const auto elapsed = juce::jmax ((juce::int32) 0, sinceSeen);
    if (elapsed < downloadTimeoutMs.load())
        return;
    // Given up, so that the store is not busy for ever: the server never
    // started what was asked for (or started it under another name), or it
    // stopped sending half way.
    giveUpCurrentDownload();
    // If the request cannot be sent, startNextDownload() has already put the path back at the head
    // of the queue before it throws.
    try
    {
        startNextDownload();
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, next download not requested: " + LogText::ofException (e));
    }
}

// Ends the current download without its complete command. It clears the same state as
// finishDownload() and counts the download as done, so that the batch can still finish.
void CFSMgr::giveUpCurrentDownload()
{
    const auto path = currentDownload;
    const auto limitMs = downloadTimeoutMs.load();
    // Whole seconds are shown as such: 30000 gives 30 s, while 1500 gives 1500 ms.
    const auto limit = limitMs >= 1000 && limitMs % 1000 == 0 ? juce::String (limitMs / 1000) + " s"
                                                               : juce::String (limitMs) + " ms";
    auto name = SafeServerPath::lastSegment (path);
    if (name.isEmpty())
        name = path;
    name = "\"" + LogText::outside (name) + "\"";
    if (! currentDownloadStarted)
    {
        log ("ERROR, cfs mgr, the server did not start the download of " + LogText::outside (path) + " within "
             + juce::String (limitMs) + " ms, skipped");
        tellUser ("Download of " + name + " skipped: the server did not start it within " + limit);
    }
    else
    {
        log ("ERROR, cfs mgr, the download of " + LogText::outside (path) + " stalled, nothing received for "
             + juce::String (limitMs) + " ms, skipped");
        tellUser ("Download of " + name + " stopped: nothing arrived for " + limit);
        // Whatever of it still comes finds nothing; its receiver goes
        // without its complete command, which deletes its temporary file.
        ignoredTransfers.insert (currentDownloadId);
        downloadPaths.erase (currentDownloadId);
        receivers.erase (currentDownloadId);
    }
    // The mark must go, because queueDownload() ignores a file whose state is still downloading.
    if (auto node = findNode (fileTree, path); fileTree.isValid() && node.isValid())
    {
        clearMark (node);
    }
    currentDownload.clear();
    currentDownloadSeenMs = 0;
    currentDownloadStarted = false;
    localFolders.erase (path);
    countDownloadDone();
}

void CFSMgr::tellUser (const juce::String& text)
{
    // The rising number lets a reader tell a new notice from an old one with the same text.
    notice = { notice.number + 1, text };
}

FileStoreLink::Notice CFSMgr::getNotice() const
{
    const juce::ScopedLock sl (lock);
    return notice;
}

// Uses the configured folder if it is an absolute path to an existing directory, and the home
// folder otherwise. The setting is read on each call, so a change applies to the next download.
juce::File CFSMgr::getDownloadFolder() const
{
    const auto setting = userSettings != nullptr ? userSettings->getValue ("recorderWavDir").trim() : juce::String();
    if (juce::File::isAbsolutePath (setting))
    {
        const juce::File folder (setting);
        if (folder.isDirectory())
            return folder;
    }
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    log ("ERROR, cfs mgr, download folder \"" + LogText::outside (setting) + "\" is not a folder, using " + home.getFullPathName());
    return home;
}

std::unique_ptr<LiveUpload> CFSMgr::createLiveUpload (double sampleRate, int numChannels,
                                                      std::function<void (int)> onComplete)
{
    // The upload gets a plain pointer to the sender, so the caller, who owns the upload, must
    // destroy it while the sender still exists.
    return std::make_unique<AudioStreamSend> (juce::roundToInt (sampleRate), numChannels, sender.get(),
                                              std::move (onComplete));
}

//==============================================================================
// Requests

void CFSMgr::push (EnvelopePtr envelope)
{
    if (sender != nullptr)
        sender->push (std::move (envelope));
}

bool CFSMgr::canTransfer() const
{
    // Without a sender, requests are accepted and change the local state, but push() drops their
    // messages.
    return sender == nullptr || sender->isConnected();
}

void CFSMgr::queueDownload (const juce::String& path)
{
    if (! canTransfer())
    {
        log ("ERROR, cfs mgr, not connected, download of " + LogText::outside (path) + " refused");
        return;
    }
    try
    {
        const Change change (*this);
        // A path that is running or already waiting is not queued twice, which would count it
        // twice in the batch.
        if (path == currentDownload || std::find (downloadQueue.begin(), downloadQueue.end(), path) != downloadQueue.end())
            return;

        auto node = findNode (fileTree, path);
        if (fileTree.isValid() && node.isValid())
        {
            if (node.getProperty (stateId).toString() == "downloading")
                return;
            markPending (node);
        }

        downloadQueue.push_back (path);
        ++downloadsQueued;
        // Requests the file at once if nothing else is running. If that push is refused, the path
        // remains queued and marked pending, and the exception is logged here.
        startNextDownload();
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, download request of " + LogText::outside (path) + " not sent: " + LogText::ofException (e));
    }
}

// Requests the next file, provided that no download is running and no receiver is still open. The
// caller must hold the lock.
void CFSMgr::startNextDownload()
{
    if (currentDownload.isNotEmpty() || ! receivers.empty() || downloadQueue.empty())
        return;

    const auto path = downloadQueue.front();
    downloadQueue.pop_front();
    currentDownload = path;
    // The timeout runs from the request, so a server that does not react at all is noticed too.
    currentDownloadSeenMs = juce::Time::getMillisecondCounter() | 1;
    currentDownloadStarted = false;
    auto node = fileTree.isValid() ? findNode (fileTree, path) : juce::ValueTree();
    if (node.isValid())
        setNodeProperty (node, stateId, "downloading");

    auto envelope = makeEnvelope (Id::AUDIO_FILE_CMD);
    auto* body = envelope->mutable_audio_file_cmd();
    body->set_cmd (ClientAudio::msg_audio_file_cmd::REQUEST_DOWNLOAD);
    body->set_file_name (path.toStdString());
    try
    {
        push (envelope);
    }
    catch (...)
    {
        // Not requested after all: it waits at the head of the queue.
        currentDownload.clear();
        currentDownloadSeenMs = 0;
        downloadQueue.push_front (path);
        if (node.isValid())
            setNodeProperty (node, stateId, "pending");
        throw;
    }
}

void CFSMgr::queueDownloadInto (const juce::String& path, const juce::String& subFolder)
{
    if (! canTransfer())
    {
        log ("ERROR, cfs mgr, not connected, download of " + LogText::outside (path) + " refused");
        return;
    }
    {
        const Change change (*this);
        const auto folder = SafeServerPath::resolve (getDownloadFolder(), subFolder);
        if (folder == juce::File())
        {
            log ("ERROR, cfs mgr, unsafe folder name \"" + LogText::outside (subFolder) + "\", download skipped: " + LogText::outside (path));
            return;
        }
        folder.createDirectory();
        // Recorded before the download is queued, because targetFor() looks the folder up when the
        // server starts the transfer.
        localFolders[path] = folder.getFullPathName();
    }
    queueDownload (path);
}

void CFSMgr::queueFolderDownload (const juce::String& folderPath)
{
    if (! canTransfer())
    {
        log ("ERROR, cfs mgr, not connected, download of folder " + LogText::outside (folderPath) + " refused");
        return;
    }
    // Paths are collected under the lock and queued after it is released, so queueing works on a
    // fixed list even if the tree changes meanwhile.
    juce::StringArray paths;
    {
        const Change change (*this);
        const auto folderNode = fileTree.isValid() ? findNode (fileTree, folderPath) : juce::ValueTree();
        if (! folderNode.isValid())
            return;

        const auto folderName = folderNode.getProperty (nameId).toString();
        const auto localFolder = SafeServerPath::resolve (getDownloadFolder(), folderName);
        if (localFolder == juce::File() || ! SafeServerPath::isSafeSegment (folderName))
        {
            log ("ERROR, cfs mgr, unsafe folder name \"" + LogText::outside (folderName) + "\", folder download skipped: " + LogText::outside (folderPath));
            return;
        }
        localFolder.createDirectory();

        for (int i = 0; i < folderNode.getNumChildren(); ++i)
        {
            const auto child = folderNode.getChild (i);
            // Files directly in the folder are taken; subfolders and what they contain are not.
            if (! child.hasType (fileType))
                continue;
            const auto path = folderPath + "/" + child.getProperty (nameId).toString();
            localFolders[path] = localFolder.getFullPathName();
            paths.add (path);
        }
    }
    for (const auto& path : paths)
        queueDownload (path);
}

void CFSMgr::queueUpload (const juce::File& localFile, const juce::String& serverPath)
{
    if (! canTransfer())
    {
        log ("ERROR, cfs mgr, not connected, upload of " + LogText::outside (serverPath) + " refused");
        return;
    }
    try
    {
        const Change change (*this);
        // Both the running upload and the waiting ones are searched, so one server path has at
        // most one upload at a time.
        for (const auto& [id, upload] : uploads)
            if (upload->getServerPath() == serverPath)
                return;
        for (const auto& request : uploadQueue)
            if (request.serverPath == serverPath)
                return;

        auto node = findNode (fileTree, serverPath);
        const bool exists = fileTree.isValid() && node.isValid();
        if (exists)
        {
            markPending (node);
        }

        uploadQueue.push_back ({ localFile, serverPath });
        ++uploadsQueued;
        // The watch is set before the upload can start. A file already on the server is judged by
        // its state or a newer creation time; a new one has no node yet and starts with an empty
        // state. The time is wall-clock milliseconds, to compare with created_at.
        uploadWatch[serverPath] = { exists ? juce::String ("pending") : juce::String(), juce::Time::currentTimeMillis() };
        startNextUpload();
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, upload of " + LogText::outside (serverPath) + " not started: " + LogText::ofException (e));
    }
}

// Starts the next waiting upload if none is running. The caller must hold the lock.
void CFSMgr::startNextUpload()
{
    if (! uploads.empty() || uploadQueue.empty())
        return;

    const auto request = uploadQueue.front();
    uploadQueue.pop_front();
    if (auto node = findNode (fileTree, request.serverPath); fileTree.isValid() && node.isValid())
        setNodeProperty (node, stateId, "uploading");

    const auto id = nextUploadId++;
    // The completion may run after this manager has gone. It holds a weak reference to the token,
    // which the destructor releases, and touches the manager only if the token is still there.
    std::weak_ptr<int> alive = aliveToken;
    auto finished = [this, alive, id] (int) {
        if (alive.lock() != nullptr)
            onUploadFinished (id);
    };
    uploads.erase (id);
    // The constructor starts the thread, which may finish quickly. onUploadFinished() needs the
    // lock held here, so on another thread it cannot look for the entry before it is stored.
    uploads[id] = std::make_unique<AudioFileSend> (id, request.localFile, request.serverPath, sender.get(), finished);
}

void CFSMgr::onUploadFinished (int id)
{
    const Change change (*this);
    // The entry may be gone after a cancel or a reset; then all that is left is to try the next
    // upload.
    const auto found = uploads.find (id);
    if (found != uploads.end())
    {
        // Result and path are taken before the erase, which destroys the upload.
        const bool succeeded = found->second->hasSucceeded();
        const auto path = found->second->getServerPath();
        uploads.erase (found);

        if (! succeeded)
        {
            // The server will never show this file: the store must not stay busy.
            log ("ERROR, cfs mgr, upload failed: " + LogText::outside (path));
            // Counted only if the watch was still open, since checkPendingUploads() may have
            // settled and counted this upload already. A successful upload stays watched until the
            // tree shows it.
            if (uploadWatch.erase (path) != 0)
                countUploadDone();
            if (auto node = findNode (fileTree, path); fileTree.isValid() && node.isValid()
                                                       && isClientMark (node.getProperty (stateId).toString()))
            {
                clearMark (node);
            }
        }
    }
    try
    {
        startNextUpload();
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, next upload not started: " + LogText::ofException (e));
    }
}

// Handles three cases: an upload still waiting is dropped locally, a running one is stopped and
// cancelled at the server, and a file merely marked as uploading in the tree gets a cancel by
// name.
void CFSMgr::cancelUpload (const juce::String& serverPath)
{
    try
    {
        const Change change (*this);
        auto node = fileTree.isValid() ? findNode (fileTree, serverPath) : juce::ValueTree();

        const auto queued = std::find_if (uploadQueue.begin(), uploadQueue.end(),
                                          [&] (const UploadRequest& r) { return r.serverPath == serverPath; });
        if (queued != uploadQueue.end())
        {
            uploadQueue.erase (queued);
            if (node.isValid())
            {
                clearMark (node);
            }
            uploadWatch.erase (serverPath);
            // A waiting upload leaves the batch instead of counting as done: 3 queued and 1 done
            // become 2 and 1. If the rest is already done, the batch ends here.
            --uploadsQueued;
            if (uploadsQueued > 0 && uploadsDone >= uploadsQueued)
                uploadsQueued = uploadsDone = 0;
            return;
        }

        const auto running = std::find_if (uploads.begin(), uploads.end(),
                                           [&] (const auto& u) { return u.second->getServerPath() == serverPath; });
        auto cancel = makeEnvelope (Id::AUDIO_FILE_CMD);
        auto* body = cancel->mutable_audio_file_cmd();
        body->set_cmd (ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER);
        body->set_file_name (serverPath.toStdString());

        if (running != uploads.end())
        {
            // Copied first, as the erase invalidates the iterator but the id is still needed for
            // the purge and the cancel.
            const auto id = running->first;
            // The thread is stopped first, so that nothing of this upload
            // is queued after the purge, its start command included; the
            // cancel goes ahead of the queue.
            running->second->signalThreadShouldExit();
            // Waits for the thread to end, which is what makes the purge below final for this id.
            uploads.erase (running);
            if (sender != nullptr)
            {
                sender->purgeTransfer (id);
                body->set_id (id);
                sender->sendNow (cancel);
            }
            uploadWatch.erase (serverPath);
            countUploadDone();
            startNextUpload();
            return;
        }

        // No upload of this manager matches, so there is no transfer id to send and the path alone
        // names the file.
        if (node.isValid() && node.getProperty (stateId).toString() == "uploading" && sender != nullptr)
            sender->sendNow (cancel);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, cancel of " + LogText::outside (serverPath) + ": " + LogText::ofException (e));
    }
}

void CFSMgr::moveEntity (const juce::String& sourcePath, const juce::String& destinationFolderPath)
{
    {
        const Change change (*this);
        auto source = fileTree.isValid() ? findNode (fileTree, sourcePath) : juce::ValueTree();
        auto destination = fileTree.isValid() ? findNode (fileTree, destinationFolderPath) : juce::ValueTree();
        // The root has no parent and cannot be moved. If either path is unknown the local tree
        // stays as it is, but the server still gets the request.
        if (source.isValid() && destination.isValid() && source.getParent().isValid())
        {
            // A node can have one parent at a time, so it is detached before it is appended
            // elsewhere.
            source.getParent().removeChild (source, nullptr);
            // A folder moved below itself is refused here; the next status
            // brings it back.
            if (! destination.isAChildOf (source) && destination != source)
                destination.appendChild (source, nullptr);
        }
    }

    auto envelope = makeEnvelope (Id::AUDIO_FILE_MOVE);
    envelope->mutable_audio_file_move()->set_source (sourcePath.toStdString());
    envelope->mutable_audio_file_move()->set_destination (destinationFolderPath.toStdString());
    try
    {
        push (envelope);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, move of " + LogText::outside (describeEntity (sourcePath)) + " not sent: " + LogText::ofException (e));
    }
}

void CFSMgr::deleteEntity (const juce::String& path)
{
    {
        const Change change (*this);
        auto node = fileTree.isValid() ? findNode (fileTree, path) : juce::ValueTree();
        // Removed at once, without waiting for the server; the root has no parent and stays.
        if (node.isValid() && node.getParent().isValid())
            node.getParent().removeChild (node, nullptr);
    }

    auto envelope = makeEnvelope (Id::AUDIO_FILE_DELETE);
    envelope->mutable_audio_file_delete()->set_file_name (path.toStdString());
    try
    {
        push (envelope);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, delete of " + LogText::outside (describeEntity (path)) + " not sent: " + LogText::ofException (e));
    }
}

// Returns false only for a name that is not a single path element. A message that could not be
// sent is logged and still gives true, with the local tree already renamed.
bool CFSMgr::renameEntity (const juce::String& path, const juce::String& newName)
{
    if (! SafeServerPath::isSafeSegment (newName))
    {
        log ("ERROR, cfs mgr, rename of " + LogText::outside (describeEntity (path)) + " refused, not a single name: \"" + LogText::outside (newName) + "\"");
        return false;
    }

    {
        const Change change (*this);
        if (auto node = fileTree.isValid() ? findNode (fileTree, path) : juce::ValueTree(); node.isValid())
            setNodeProperty (node, nameId, newName);

        // The slash is kept in the folder part: Songs/take1.wav renamed to take2.wav gives Songs/
        // and then Songs/take2.wav. A path without a slash has an empty folder part.
        const auto folderPart = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", true, false) : juce::String();
        const auto newPath = folderPart + newName;
        if (const auto found = peaks.find (path); found != peaks.end() && newPath != path)
        {
            // Moved out before the erase, which would destroy the data; without this step the
            // peaks would stay under a path that no longer exists.
            auto data = std::move (found->second);
            peaks.erase (found);
            peaks[newPath] = std::move (data);
        }
    }

    auto envelope = makeEnvelope (Id::AUDIO_FILE_RENAME);
    envelope->mutable_audio_file_rename()->set_file_name (path.toStdString());
    envelope->mutable_audio_file_rename()->set_new_name (newName.toStdString());
    try
    {
        push (envelope);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, rename of " + LogText::outside (describeEntity (path)) + " not sent: " + LogText::ofException (e));
    }
    return true;
}

// Like a rename, it returns false only for a refused name; true does not mean that the server has
// received the request.
bool CFSMgr::newFolder (const juce::String& parentPath, const juce::String& name)
{
    if (! SafeServerPath::isSafeSegment (name))
    {
        log ("ERROR, cfs mgr, new folder refused, not a single name: \"" + LogText::outside (name) + "\"");
        return false;
    }

    {
        const Change change (*this);
        auto parent = fileTree.isValid() ? findNode (fileTree, parentPath) : juce::ValueTree();
        // With an unknown parent nothing is added locally, but the request is sent all the same.
        if (parent.isValid())
        {
            juce::ValueTree folder (dirType);
            folder.setProperty (nameId, name, nullptr);
            parent.appendChild (folder, nullptr);
        }
    }

    auto envelope = makeEnvelope (Id::AUDIO_FILE_NEW_DIR);
    envelope->mutable_audio_file_new_dir()->set_parent_path (parentPath.toStdString());
    envelope->mutable_audio_file_new_dir()->set_dir_name (name.toStdString());
    try
    {
        push (envelope);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, new folder " + LogText::outside (name) + " not sent: " + LogText::ofException (e));
    }
    return true;
}

// Changes nothing in the local tree, unlike a move or a delete, and therefore needs no lock.
void CFSMgr::duplicateEntity (const juce::String& path)
{
    auto envelope = makeEnvelope (Id::AUDIO_FILE_DUPLICATE);
    envelope->mutable_audio_file_duplicate()->set_file_name (path.toStdString());
    try
    {
        push (envelope);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, cfs mgr, duplicate of " + LogText::outside (describeEntity (path)) + " not sent: " + LogText::ofException (e));
    }
}

//==============================================================================
// Getters

juce::ValueTree CFSMgr::getTree() const
{
    const juce::ScopedLock sl (lock);
    // The result refers to the live nodes and is not a copy; the lock covers just the taking of
    // the reference.
    return fileTree;
}

juce::ValueTree CFSMgr::getNode (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    return fileTree.isValid() ? findNode (fileTree, path) : juce::ValueTree();
}

PeakData CFSMgr::getPeaks (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    const auto found = peaks.find (path);
    // Returns a copy. An unknown path and a file whose peaks held no whole point both give empty
    // data.
    return found != peaks.end() ? found->second : PeakData();
}

CFSMgr::Counters CFSMgr::getCounters() const
{
    // The four counters are read under one lock, so they belong to the same moment and a batch is
    // not seen half reset.
    const juce::ScopedLock sl (lock);
    return { uploadsQueued, uploadsDone, downloadsQueued, downloadsDone };
}
}
