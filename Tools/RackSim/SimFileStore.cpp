/*
 * Simulates a server's audio file tree: it answers a client's file commands with status XML,
 * WavPack downloads, upload handling and staged bounces. One worker thread does this; received
 * messages are posted as tasks, which run in order with the lock held and put their replies in an
 * Outbox. The worker sends that Outbox with the lock released. Delayed steps, such as download
 * chunks and bounce progress, wait in a time-ordered queue that the same thread serves. Setters
 * and queries take the lock themselves, so a task must not call them.
 */
#include "SimFileStore.h"

#include "SimWavPackEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace rkw::sim
{
namespace
{
using msg_base = ClientAudio::msg_base;
using Cmd = ClientAudio::msg_audio_file_cmd;

// Keeps empty parts: "a/b" gives a and b, "a/" gives a and an empty part. An empty path gives no
// parts at all, which is how find and makeFolders come to return the root for it.
std::vector<std::string> splitPath (const std::string& path)
{
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    std::size_t start = 0;
    for (;;)
    {
        const auto slash = path.find ('/', start);
        parts.push_back (path.substr (start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// A path without a slash has the empty parent, which find resolves to the root.
std::string parentOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? std::string() : path.substr (0, slash);
}

std::string lastOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Works byte by byte, so an ampersand it has just written is not escaped again. The cast to
// unsigned char matters: where char is signed, the bytes of non-ASCII UTF-8 names would compare as
// negative and be dropped.
std::string escaped (const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML cannot carry the other control characters at all.
                if (static_cast<unsigned char> (c) >= 0x20 || c == '\t')
                    out += c;
                break;
        }
    }
    return out;
}

// The result is shared, so an envelope can be built now and held by a scheduled task until it is
// due.
SimFileStore::Envelope envelopeOf (msg_base::id_e id)
{
    auto e = std::make_shared<msg_base>();
    e->set_id (id);
    return e;
}

SimFileStore::Envelope fileCmd (Cmd::cmd_e cmd, std::int32_t id, const std::string& path, std::int64_t samples)
{
    auto e = envelopeOf (msg_base::AUDIO_FILE_CMD);
    auto* body = e->mutable_audio_file_cmd();
    body->set_cmd (cmd);
    body->set_id (id);
    body->set_file_name (path);
    body->set_num_samples (samples);
    return e;
}

// Keeps fractions of a millisecond as far as the clock's tick allows, so 0.5 does not become zero.
std::chrono::steady_clock::duration ms (double value)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double, std::milli> (value));
}

std::string progressText (double p)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%.2f", p);
    return text;
}
}

SimFileStore::SimFileStore (Send s, Log l)
    : send (std::move (s)), log (std::move (l))
{
    root.isDir = true;
    // Started in the body, because run uses the members at once and they must all have been
    // constructed.
    worker = std::thread ([this] { run(); });
}

// Sets stopping under the lock, so the worker cannot miss it between testing its wait condition
// and going to sleep. Tasks still queued when run next tests the flag are dropped, and so are
// scheduled ones.
SimFileStore::~SimFileStore()
{
    {
        std::lock_guard<std::mutex> g (lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

// Reads the offset without locking; the callers here are worker tasks, which already hold the
// lock.
std::int64_t SimFileStore::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::system_clock::now().time_since_epoch()).count()
         + clockOffsetMs;
}

void SimFileStore::setClockOffsetMs (std::int64_t offsetMs)
{
    std::lock_guard<std::mutex> g (lock);
    clockOffsetMs = offsetMs;
}

void SimFileStore::setShowUploading (bool show)
{
    std::lock_guard<std::mutex> g (lock);
    showUploading = show;
}

void SimFileStore::setKeepUploads (bool keep)
{
    std::lock_guard<std::mutex> g (lock);
    keepUploads = keep;
}

// Must be called with the lock held, since waitFor compares generation under it.
void SimFileStore::changed() const
{
    ++generation;
    eventWake.notify_all();
}

// Takes the lock, so a running task must not call it; a task that wants later work uses schedule.
void SimFileStore::post (Task task)
{
    {
        std::lock_guard<std::mutex> g (lock);
        tasks.push_back (std::move (task));
    }
    wake.notify_all();
}

// Expects the lock to be held, as it is inside a task. Entries are kept by due time, which lets
// run look at the first one alone.
void SimFileStore::schedule (Clock::time_point due, Task task)
{
    scheduled.emplace (due, std::move (task));
    wake.notify_all();
}

// Each pass runs the queued tasks, then the scheduled ones that are due, then at most one flood
// tick, and sends what they left as one batch in that order.
void SimFileStore::run()
{
    std::unique_lock<std::mutex> g (lock);
    while (! stopping)
    {
        Outbox out;
        while (! tasks.empty())
        {
            auto task = std::move (tasks.front());
            tasks.pop_front();
            task (out);
        }
        // Taken after the tasks, so a step they scheduled without delay is already due and goes
        // out in this same pass, behind the message that announced it.
        const auto now = Clock::now();
        while (! scheduled.empty() && scheduled.begin()->first <= now)
        {
            auto task = std::move (scheduled.begin()->second);
            scheduled.erase (scheduled.begin());
            task (out);
        }
        if (flooding && now >= nextFlood)
        {
            floodOnce (out);
            // Counted from now and not from the missed time, so a slow send does not cause a burst
            // of overdue ticks.
            nextFlood = now + floodInterval;
        }

        if (! out.empty())
        {
            // Sent without the lock: the simulator may be handing us a message.
            g.unlock();
            for (const auto& e : out)
                send (e);
            g.lock();
            // Signalled after the send, so that a waitFor condition about sent messages is tested
            // again. The loop then goes round without sleeping, because tasks may have been posted
            // while the lock was free.
            changed();
            continue;
        }
        changed();

        // Sleeps until the next timed step, at most 100 ms. Only a posted task or the stop ends
        // the wait early; the cap bounds how long a flag set from another thread, such as
        // flooding, goes unseen.
        auto until = now + std::chrono::milliseconds (100);
        if (! scheduled.empty())
            until = std::min (until, scheduled.begin()->first);
        if (flooding)
            until = std::min (until, nextFlood);
        wake.wait_until (g, until, [this] { return stopping || ! tasks.empty(); });
    }
}

// Tests condition without the lock, so it may call hasEntry, stats and the other locking queries.
// An idle worker still signals about every 100 ms, so a condition on outside state is retried too.
bool SimFileStore::waitFor (const std::function<bool()>& condition, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    std::unique_lock<std::mutex> g (lock);
    for (;;)
    {
        // Read before the test: a change that lands while condition runs makes the counter differ,
        // so the wait below returns at once instead of missing it.
        const auto seen = generation;
        g.unlock();
        if (condition())
            return true;
        g.lock();
        if (! eventWake.wait_until (g, deadline, [&] { return generation != seen; }))
        {
            g.unlock();
            // One last test at the deadline, as the condition may have come true without a signal.
            return condition();
        }
    }
}

//==============================================================================
// The tree

SimFileStore::Node* SimFileStore::find (const std::string& path) const
{
    // An empty path returns the root, so callers that must not touch the root test for it. The
    // const_cast lets const queries and changing tasks share one lookup. Use the pointer only
    // while the lock is held.
    auto* node = const_cast<Node*> (&root);
    for (const auto& part : splitPath (path))
    {
        Node* next = nullptr;
        for (const auto& child : node->children)
            if (child->name == part)
            {
                next = child.get();
                break;
            }
        if (next == nullptr)
            return nullptr;
        node = next;
    }
    return node;
}

// Walks like find but adds a folder for each missing part: "A/B" on an empty tree yields A holding
// B. No status is queued here.
SimFileStore::Node* SimFileStore::makeFolders (const std::string& path)
{
    Node* node = &root;
    for (const auto& part : splitPath (path))
    {
        Node* next = nullptr;
        for (const auto& child : node->children)
            if (child->name == part)
                next = child.get();
        if (next == nullptr)
        {
            auto folder = std::make_unique<Node>();
            folder->name = part;
            folder->isDir = true;
            // Taken before the move, which leaves folder null.
            next = folder.get();
            node->children.push_back (std::move (folder));
        }
        node = next;
    }
    return node;
}

// Takes the node with its whole subtree out of the tree and hands over ownership; dropping the
// result destroys it. The root cannot be detached.
std::unique_ptr<SimFileStore::Node> SimFileStore::detach (const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto* parent = find (parentOf (path));
    if (parent == nullptr)
        return nullptr;
    const auto name = lastOf (path);
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
        if ((*it)->name == name)
        {
            auto node = std::move (*it);
            parent->children.erase (it);
            return node;
        }
    return nullptr;
}

// Numbers the copies until a name is free: "kick.wav" gives "kick copy.wav", then "kick copy
// 2.wav". The extension starts at the last dot.
std::string SimFileStore::uniqueNameIn (const Node& folder, const std::string& name) const
{
    const auto dot = name.rfind ('.');
    const auto stem = dot == std::string::npos ? name : name.substr (0, dot);
    const auto extension = dot == std::string::npos ? std::string() : name.substr (dot);
    for (int n = 1;; ++n)
    {
        const auto candidate = stem + " copy" + (n > 1 ? " " + std::to_string (n) : std::string()) + extension;
        const bool taken = std::any_of (folder.children.begin(), folder.children.end(),
                                        [&] (const auto& c) { return c->name == candidate; });
        if (! taken)
            return candidate;
    }
}

void SimFileStore::addFolder (const std::string& path)
{
    std::lock_guard<std::mutex> g (lock);
    makeFolders (path);
}

// Creates missing parent folders. An entry already at the path gets the new audio and time but
// keeps its state and progress. Nothing is sent; sendStatus tells the client.
void SimFileStore::addFile (const std::string& path, SimAudio audio, std::int64_t createdAtMs)
{
    std::lock_guard<std::mutex> g (lock);
    auto* folder = makeFolders (parentOf (path));
    const auto name = lastOf (path);
    Node* node = nullptr;
    for (const auto& child : folder->children)
        if (child->name == name)
            node = child.get();
    if (node == nullptr)
    {
        folder->children.push_back (std::make_unique<Node>());
        node = folder->children.back().get();
        node->name = name;
    }
    node->isDir = false;
    node->audio = std::make_shared<const SimAudio> (std::move (audio));
    node->createdAtMs = createdAtMs;
}

// A missing path is ignored. A non-empty state also keeps queueNewPeaks from sending the file's
// peaks.
void SimFileStore::setState (const std::string& path, const std::string& state)
{
    std::lock_guard<std::mutex> g (lock);
    if (auto* node = find (path))
        node->state = state;
}

// Leaves scheduled work alone: bounce steps look their path up again and do nothing when it is
// gone.
void SimFileStore::clear()
{
    std::lock_guard<std::mutex> g (lock);
    root.children.clear();
}

bool SimFileStore::hasEntry (const std::string& path) const
{
    std::lock_guard<std::mutex> g (lock);
    return find (path) != nullptr;
}

// Returns a copy, usable after the lock is released. A folder, a missing path or a file without
// audio gives a default SimAudio.
SimAudio SimFileStore::fileAudio (const std::string& path) const
{
    std::lock_guard<std::mutex> g (lock);
    const auto* node = find (path);
    return node != nullptr && node->audio != nullptr ? *node->audio : SimAudio();
}

void SimFileStore::writeXml (const Node& node, std::string& out) const
{
    out += node.isDir ? "<dir" : "<file";
    out += " name=\"" + escaped (node.name) + "\"";
    if (! node.isDir)
    {
        // The conditional yields a value, so this is a copy of the audio, or a default SimAudio
        // for a file still arriving; the reference keeps that temporary alive to the end of the
        // block.
        const auto& a = node.audio != nullptr ? *node.audio : SimAudio();
        // Size as a WAV file: whole bytes per sample plus a 44-byte header. One second of 48000 Hz
        // stereo at 24 bits gives 48000 * 2 * 3 + 44 = 288044.
        const auto bytes = a.frames() * a.numChannels * ((a.bitsPerSample + 7) / 8) + 44;
        out += " size=\"" + std::to_string (bytes) + "\" created_at=\"" + std::to_string (node.createdAtMs)
             + "\" sample_rate=\"" + std::to_string (a.sampleRate) + "\" bit_depth=\"" + std::to_string (a.bitsPerSample)
             + "\" num_channels=\"" + std::to_string (a.numChannels) + "\" duration_ms=\""
             + std::to_string (a.sampleRate > 0 ? a.frames() * 1000 / a.sampleRate : 0) + "\"";
    }
    if (! node.state.empty())
        out += " state=\"" + escaped (node.state) + "\"";
    // Negative means no progress to show; a new bounce starts at 0.0, which is written.
    if (node.progress >= 0.0)
        out += " progress=\"" + progressText (node.progress) + "\"";
    if (node.children.empty())
    {
        out += "/>";
        return;
    }
    out += ">";
    for (const auto& child : node.children)
        writeXml (*child, out);
    out += node.isDir ? "</dir>" : "</file>";
}

// Takes the lock, which is why queueStatus, running inside a task, builds the same text itself.
std::string SimFileStore::statusXml() const
{
    std::lock_guard<std::mutex> g (lock);
    std::string out = "<files>";
    for (const auto& child : root.children)
        writeXml (*child, out);
    return out + "</files>";
}

// Needs the lock, and carries the whole tree rather than a change. Peaks are queued behind the
// status, so the client has a file listed before its peaks arrive.
void SimFileStore::queueStatus (Outbox& out)
{
    auto e = envelopeOf (msg_base::AUDIO_FILE_STATUS);
    std::string xml = "<files>";
    for (const auto& child : root.children)
        writeXml (*child, xml);
    e->mutable_audio_file_status()->set_status (xml + "</files>");
    out.push_back (std::move (e));
    ++counters.statusesSent;
    if (peaksWithStatus > 0)
        queueNewPeaks (root, {}, out);
}

//==============================================================================
// Sending

void SimFileStore::sendStatus()
{
    post ([this] (Outbox& out) { queueStatus (out); });
}

void SimFileStore::sendProperty (const std::string& path, const std::string& property, const std::string& value)
{
    // Captures copies, because the caller's strings may be gone when the worker runs the task. The
    // tree is not consulted, so the path need not exist in it.
    post ([=] (Outbox& out) {
        auto e = envelopeOf (msg_base::AUDIO_FILE_PROPERTY);
        e->mutable_audio_file_property()->set_file_name (path);
        e->mutable_audio_file_property()->set_property (property);
        e->mutable_audio_file_property()->set_value (value);
        out.push_back (std::move (e));
    });
}

void SimFileStore::sendPeaks (const std::string& path, int numPoints)
{
    post ([=] (Outbox& out) { queuePeaks (path, numPoints, out); });
}

// Cuts the file into numPoints spans and adds the lowest and highest sample of each, ordered by
// point, then channel, then low before high. Stereo with 100 points gives 100 * 2 * 2 = 400
// values.
void SimFileStore::queuePeaks (const std::string& path, int numPoints, Outbox& out)
{
    const auto* node = find (path);
    if (node == nullptr || node->audio == nullptr || numPoints <= 0)
        return;
    const auto& a = *node->audio;
    auto e = envelopeOf (msg_base::AUDIO_FILE_PEAKS);
    auto* body = e->mutable_audio_file_peaks();
    body->set_file_name (path);
    body->set_num_points (numPoints);
    body->set_num_channels (a.numChannels);
    const auto frames = a.frames();
    // Brings integer samples to the range -1 to 1: at 16 bits the divisor is 1 << 15 = 32768, so
    // 16384 becomes 0.5.
    const double scale = a.isFloat ? 1.0 : 1.0 / double (std::int64_t (1) << (a.bitsPerSample - 1));
    for (int p = 0; p < numPoints; ++p)
        for (int c = 0; c < a.numChannels; ++c)
        {
            // Starting from zero keeps zero inside the range, even when the samples of a span all
            // lie on one side of it.
            float lo = 0.0f, hi = 0.0f;
            // Spans meet without gaps: 10 frames over 4 points give 0-2, 2-5, 5-7 and 7-10, ends
            // excluded. With more points than frames, from + 1 keeps a span from being empty, so
            // neighbouring points share a frame.
            const auto from = frames * p / numPoints, to = std::max (from + 1, frames * (p + 1) / numPoints);
            for (auto f = from; f < to && f < frames; ++f)
            {
                const auto raw = a.interleaved[std::size_t (f * a.numChannels + c)];
                float v;
                // Float audio keeps the bits of each float in the integer slot, so they are copied
                // and not converted.
                if (a.isFloat)
                    std::memcpy (&v, &raw, sizeof (v));
                else
                    v = float (raw * scale);
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
            body->add_peaks (lo);
            body->add_peaks (hi);
        }
    out.push_back (std::move (e));
}

// Zero or less turns the peaks off. They go out once per path and connection, not with every
// status.
void SimFileStore::setPeaksWithStatus (int numPoints)
{
    std::lock_guard<std::mutex> g (lock);
    peaksWithStatus = numPoints;
}

void SimFileStore::queueNewPeaks (const Node& node, const std::string& path, Outbox& out)
{
    for (const auto& child : node.children)
    {
        const auto childPath = path.empty() ? child->name : path + "/" + child->name;
        // The insert must stay last in the test below: a file still uploading or bouncing fails
        // earlier and is not marked as sent, so its peaks go with a later status.
        if (child->isDir)
            queueNewPeaks (*child, childPath, out);
        else if (child->audio != nullptr && child->state.empty() && peaksSent.insert (childPath).second)
            queuePeaks (childPath, peaksWithStatus, out);
    }
}

void SimFileStore::setStatusOnConnect (bool sendIt)
{
    std::lock_guard<std::mutex> g (lock);
    statusOnConnect = sendIt;
}

// Replaces the faults set earlier for this path. They are read when a request is handled, so a
// transfer already scheduled keeps its course.
void SimFileStore::setDownloadFaults (const std::string& path, DownloadFaults faults)
{
    std::lock_guard<std::mutex> g (lock);
    downloadFaults[path] = std::move (faults);
}

void SimFileStore::startFlood (const std::string& path, double intervalMs)
{
    {
        std::lock_guard<std::mutex> g (lock);
        flooding = true;
        floodPath = path;
        floodInterval = ms (intervalMs);
        nextFlood = Clock::now();
    }
    wake.notify_all();
}

// Files the flood has put in the tree stay there.
void SimFileStore::stopFlood()
{
    std::lock_guard<std::mutex> g (lock);
    flooding = false;
}

// The audio and the step count are read while a bounce runs, so a call during one changes its
// result and progress values. With 0 steps there are no progress messages.
void SimFileStore::setBounce (SimAudio result, int steps, double stepMs)
{
    std::lock_guard<std::mutex> g (lock);
    bounceAudio = std::move (result);
    bounceSteps = std::max (0, steps);
    bounceStepMs = stepMs;
}

void SimFileStore::setBounceFolder (const std::string& folder)
{
    std::lock_guard<std::mutex> g (lock);
    bounceFolder = folder;
}

// Looked at when a bounce starts: one held then waits for completeBounce even if the flag is
// cleared later.
void SimFileStore::setBounceHeld (bool held)
{
    std::lock_guard<std::mutex> g (lock);
    bounceHeld = held;
}

void SimFileStore::setIgnoreCancelBounce (bool ignore)
{
    std::lock_guard<std::mutex> g (lock);
    ignoreCancelBounce = ignore;
}

void SimFileStore::completeBounce()
{
    post ([this] (Outbox& out) {
        // Cleared after the move, since a moved-from vector has no specified content. finishBounce
        // skips paths whose node has gone.
        auto paths = std::move (heldBounces);
        heldBounces.clear();
        for (const auto& path : paths)
            finishBounce (path, out);
    });
}

void SimFileStore::floodOnce (Outbox& out)
{
    ++floodTick;
    auto e = envelopeOf (msg_base::AUDIO_FILE_PROPERTY);
    e->mutable_audio_file_property()->set_file_name (floodPath);
    e->mutable_audio_file_property()->set_property ("progress");
    // Runs through 101 values: tick 1 gives 0.01, tick 100 gives 1.00 and tick 101 is back at
    // 0.00.
    e->mutable_audio_file_property()->set_value (progressText ((floodTick % 101) / 100.0));
    out.push_back (std::move (e));
    ++counters.floodMessages;

    // Every eighth tick also toggles one of four files: ticks 8, 16, 24 and 32 add f1, f2, f3 and
    // f0, then tick 40 finds f1 and removes it. Such a tick counts as two messages.
    if (floodTick % 8 == 0)
    {
        const auto name = "Flood/f" + std::to_string ((floodTick / 8) % 4) + ".wav";
        if (find (name) != nullptr)
            detach (name);
        else
        {
            auto* folder = makeFolders ("Flood");
            auto file = std::make_unique<Node>();
            file->name = lastOf (name);
            // Empty but not null, so serveDownload treats it as an existing file.
            file->audio = std::make_shared<const SimAudio>();
            file->createdAtMs = floodTick;
            folder->children.push_back (std::move (file));
        }
        queueStatus (out);
        ++counters.floodMessages;
    }
}

//==============================================================================
// What happened

std::vector<std::string> SimFileStore::downloadRequests() const
{
    std::lock_guard<std::mutex> g (lock);
    return requests;
}

// Finished uploads come first, in the order they ended, then the running ones, whose audio and
// error are not filled in yet.
std::vector<SimFileStore::Upload> SimFileStore::uploads() const
{
    std::lock_guard<std::mutex> g (lock);
    auto all = finishedUploads;
    for (const auto& [id, upload] : activeUploads)
        all.push_back (upload);
    return all;
}

SimFileStore::Stats SimFileStore::stats() const
{
    std::lock_guard<std::mutex> g (lock);
    return counters;
}

//==============================================================================
// Messages from the client

void SimFileStore::receive (const msg_base& envelope)
{
    // The caller's envelope may be gone when the worker gets to the task.
    auto copy = std::make_shared<msg_base> (envelope);
    post ([this, copy] (Outbox& out) { handle (*copy, out); });
}

// Drops what belongs to one connection; the tree, finished uploads, counters and held bounces
// stay. Being posted, the reset takes its turn ahead of messages received after it. Clearing
// scheduled also drops the remaining steps of a running bounce.
void SimFileStore::connectionStarted()
{
    post ([this] (Outbox& out) {
        scheduled.clear();
        // Back to the clock's epoch; otherwise the first download would wait for the end of a
        // transfer that was just dropped.
        lastDownloadDue = {};
        activeUploads.clear();
        decoders.clear();
        cancelledIds.clear();
        peaksSent.clear();
        if (statusOnConnect)
            queueStatus (out);
    });
}

// Cases that break end in a fresh status, even when the request could not be met, so the client
// gets the actual tree back. Cases that return leave the answer to their handler or send none.
void SimFileStore::handle (const msg_base& e, Outbox& out)
{
    switch (e.id())
    {
        case msg_base::AUDIO_FILE_CMD:
            handleFileCmd (e.audio_file_cmd(), out);
            return;
        case msg_base::AUDIO_FILE_DATA:
            handleFileData (e.audio_file_data());
            return;
        case msg_base::AUDIO_FILE_MOVE:
        {
            const auto& m = e.audio_file_move();
            auto* destination = find (m.destination());
            // Checked before detaching, so a move to a bad destination leaves the source in place.
            // The pointer outlives the detach, which moves the owning pointer and not the node.
            if (destination == nullptr || ! destination->isDir)
            {
                log ("file store: move of \"" + m.source() + "\" to a missing folder \"" + m.destination() + "\"");
                break;
            }
            // From here the node must go back into the tree in one of the two branches below, or
            // it is destroyed. The slash added to the source there keeps siblings apart: "Drums"
            // may move to "Drums2/x" but not to "Drums/x".
            auto node = detach (m.source());
            if (node == nullptr)
            {
                log ("file store: move of a missing entry \"" + m.source() + "\"");
                break;
            }
            // A folder cannot go below itself: it stays where it was.
            if (m.destination() == m.source() || m.destination().rfind (m.source() + "/", 0) == 0)
                find (parentOf (m.source()))->children.push_back (std::move (node));
            else
                destination->children.push_back (std::move (node));
            break;
        }
        case msg_base::AUDIO_FILE_DELETE:
            // The detached node is dropped at once, and its subtree with it.
            if (detach (e.audio_file_delete().file_name()) == nullptr)
                log ("file store: delete of a missing entry \"" + e.audio_file_delete().file_name() + "\"");
            break;
        case msg_base::AUDIO_FILE_RENAME:
            // An empty path finds the root, which must not be renamed. Paths are built from names,
            // so renaming a folder also changes the path of everything below it.
            if (auto* node = find (e.audio_file_rename().file_name()); node != nullptr && node != &root)
                node->name = e.audio_file_rename().new_name();
            break;
        case msg_base::AUDIO_FILE_NEW_DIR:
            if (auto* parent = find (e.audio_file_new_dir().parent_path()); parent != nullptr && parent->isDir)
            {
                auto folder = std::make_unique<Node>();
                folder->name = e.audio_file_new_dir().dir_name();
                folder->isDir = true;
                parent->children.push_back (std::move (folder));
            }
            break;
        case msg_base::AUDIO_FILE_DUPLICATE:
        {
            const auto path = e.audio_file_duplicate().file_name();
            const auto* node = find (path);
            auto* parent = find (parentOf (path));
            if (node == nullptr || node->isDir || parent == nullptr)
                break;
            auto copy = std::make_unique<Node>();
            copy->name = uniqueNameIn (*parent, node->name);
            // Shares the samples instead of copying them. They are const, and new audio replaces
            // the pointer, so a later upload to one file leaves the other as it was.
            copy->audio = node->audio;
            copy->createdAtMs = nowMs();
            parent->children.push_back (std::move (copy));
            break;
        }
        case msg_base::START_BOUNCE:
            startBounce ({}, out);
            return;
        case msg_base::START_FILE_SET_BOUNCE:
            startBounce (e.start_file_set_bounce().file_set_dir(), out);
            return;
        case msg_base::CANCEL_BOUNCE:
        {
            // Returns without a status, and the bounce runs on to its end.
            if (ignoreCancelBounce)
            {
                log ("file store: cancel of the bounce ignored");
                return;
            }
            // Results still rendering go, in "Bounces" and in its sub-folders.
            std::function<void (Node&)> dropBouncing = [&] (Node& folder) {
                folder.children.erase (std::remove_if (folder.children.begin(), folder.children.end(),
                                                       [] (const auto& c) { return c->state == "bouncing"; }),
                                       folder.children.end());
                for (auto& child : folder.children)
                    if (child->isDir)
                        dropBouncing (*child);
            };
            // Steps already scheduled for the dropped nodes stay queued, find nothing at their
            // path and do nothing. bounceCounter keeps rising, so they do not hit a later bounce
            // either.
            if (auto* bounces = find ("Bounces"))
                dropBouncing (*bounces);
            heldBounces.clear();
            break;
        }
        default:
            log ("file store: message id " + std::to_string (int (e.id())) + " is not a file-store message");
            return;
    }
    queueStatus (out);
}

void SimFileStore::handleFileCmd (const Cmd& cmd, Outbox& out)
{
    switch (cmd.cmd())
    {
        case Cmd::REQUEST_DOWNLOAD:
            serveDownload (cmd.file_name(), out);
            break;
        case Cmd::START_TRANSFER:
        {
            // Catches a start that arrives after its own cancel, which would otherwise open the
            // upload again. The ids are forgotten at the next connection.
            if (cancelledIds.count (cmd.id()) != 0)
            {
                log ("file store: start of the cancelled upload " + std::to_string (cmd.id()) + " ignored");
                break;
            }
            Upload upload;
            upload.transferId = cmd.id();
            upload.path = cmd.file_name();
            upload.announcedSamples = cmd.num_samples();
            // Assigning also resets an upload that is started twice with one id, together with its
            // decoder.
            activeUploads[cmd.id()] = upload;
            decoders[cmd.id()] = SimWavPackDecoder();
            // The server shows an arriving file as uploading.
            if (! showUploading)
                break;
            auto* folder = makeFolders (parentOf (upload.path));
            // A file already at the path keeps its audio during the upload, while a new entry has
            // none. cancelUpload uses that difference to decide whether the entry goes.
            if (find (upload.path) == nullptr)
            {
                auto node = std::make_unique<Node>();
                node->name = lastOf (upload.path);
                folder->children.push_back (std::move (node));
            }
            find (upload.path)->state = "uploading";
            queueStatus (out);
            break;
        }
        case Cmd::END_TRANSFER:
            finishUpload (cmd.id(), out);
            break;
        case Cmd::CANCEL_TRANSFER:
            cancelUpload (cmd.id(), cmd.file_name(), out);
            break;
        default:
            log ("file store: unknown file command " + std::to_string (int (cmd.cmd())));
            break;
    }
}

void SimFileStore::handleFileData (const ClientAudio::msg_audio_file_data& data)
{
    // Tested before the decoder lookup: the cancel erased the decoder, so late data would
    // otherwise be logged as an unknown upload instead of counted.
    if (cancelledIds.count (data.id()) != 0)
    {
        ++counters.dataAfterCancel;
        return;
    }
    const auto found = decoders.find (data.id());
    if (found == decoders.end())
    {
        log ("file store: data of an unknown upload " + std::to_string (data.id()));
        return;
    }
    found->second.push (data.data().data(), data.data().size());
}

// Records the first problem that applies: the decoder's own, then a stream cut inside a block,
// then a wrong frame count, such as 48000 announced and 47000 received. completed is set for
// failed uploads too; it says that the end command came.
void SimFileStore::finishUpload (std::int32_t id, Outbox& out)
{
    const auto found = activeUploads.find (id);
    if (found == activeUploads.end())
    {
        log ("file store: completion of an unknown upload " + std::to_string (id));
        return;
    }
    auto upload = found->second;
    activeUploads.erase (found);
    // A reference into the map, so the erase has to wait until the last read of it.
    auto& decoder = decoders[id];
    upload.completed = true;
    upload.audio = decoder.audio();
    upload.error = decoder.error();
    if (upload.error.empty() && decoder.pendingBytes() != 0)
        upload.error = "the stream ended inside a block";
    // A live upload does not know its length beforehand.
    if (upload.error.empty() && upload.announcedSamples > 0 && upload.audio.frames() != upload.announcedSamples)
        upload.error = "announced " + std::to_string (upload.announcedSamples) + " frames, received "
                     + std::to_string (upload.audio.frames());
    decoders.erase (id);

    // The upload stays on record for uploads(), but whatever entry stands at its path is removed.
    if (! keepUploads)
    {
        log ("file store: upload of \"" + upload.path + "\" taken and not kept");
        detach (upload.path);
        finishedUploads.push_back (std::move (upload));
        queueStatus (out);
        return;
    }
    // There is no entry yet when showUploading is off, or when it was deleted during the upload. A
    // failed upload does not get one.
    if (upload.error.empty() && find (upload.path) == nullptr)
    {
        auto node = std::make_unique<Node>();
        node->name = lastOf (upload.path);
        makeFolders (parentOf (upload.path))->children.push_back (std::move (node));
    }
    if (auto* node = find (upload.path))
    {
        node->state.clear();
        node->progress = -1.0;
        if (upload.error.empty())
        {
            // Copied, since the record moved into finishedUploads keeps its own audio.
            node->audio = std::make_shared<const SimAudio> (upload.audio);
            node->createdAtMs = nowMs();
        }
        else
        {
            log ("file store: upload of \"" + upload.path + "\" failed: " + upload.error);
            // The result is dropped, which destroys the node, so node must not be used after this.
            detach (upload.path);
        }
    }
    finishedUploads.push_back (std::move (upload));
    queueStatus (out);
}

void SimFileStore::cancelUpload (std::int32_t id, const std::string& path, Outbox& out)
{
    // Looked up by id first; an id of 0 falls back to the first running upload with the same path.
    auto found = activeUploads.find (id);
    if (found == activeUploads.end() && id == 0)
        found = std::find_if (activeUploads.begin(), activeUploads.end(), [&] (const auto& u) { return u.second.path == path; });
    // A cancel may overtake the upload's own start command.
    if (id != 0)
        cancelledIds[id] = true;
    if (found == activeUploads.end())
    {
        log ("file store: cancel of an upload not running: " + std::to_string (id) + " \"" + path + "\"");
        return;
    }
    auto upload = found->second;
    // Needed for the match by path, where id is 0: data still arriving carries the upload's real
    // id.
    cancelledIds[upload.transferId] = true;
    activeUploads.erase (found);
    decoders.erase (upload.transferId);
    upload.cancelled = true;
    // No audio means the entry was there just for this upload, so it goes. Otherwise an older file
    // was being replaced, and it stays with its state cleared.
    if (auto* node = find (upload.path); node != nullptr && node->audio == nullptr)
        detach (upload.path);
    else if (node != nullptr)
        node->state.clear();
    finishedUploads.push_back (std::move (upload));
    queueStatus (out);
}

// Encodes the whole file at once and queues the start command now, then schedules the chunks and
// the end command. The messages hold their own data, so later changes to the tree do not affect a
// running download.
void SimFileStore::serveDownload (const std::string& path, Outbox& out)
{
    ++counters.downloadRequests;
    requests.push_back (path);
    const auto now = Clock::now();
    // lastDownloadDue lies ahead while an earlier download still has steps to come, so this counts
    // requests that did not wait for it.
    if (! scheduled.empty() && lastDownloadDue > now)
        ++counters.requestsWhileSending;

    const auto* node = find (path);
    if (node == nullptr || node->audio == nullptr)
    {
        log ("file store: download of a missing file \"" + path + "\" not answered");
        return;
    }

    // An entry for this very path wins over the shared fallback entry, and without either the
    // defaults apply.
    const auto faultFor = downloadFaults.count (path) != 0 ? downloadFaults.at (path)
                        : downloadFaults.count ("") != 0   ? downloadFaults.at ("")
                                                           : DownloadFaults();
    const auto stream = SimWavPackEncoder::encode (*node->audio);
    const auto id = nextTransferId++;
    // Bytes that will go out: a 1000-byte stream with a fraction of 0.5 sends 500, which a chunk
    // size of 200 splits into 200, 200 and 100.
    const auto sent = std::size_t (std::llround (double (stream.size()) * std::clamp (faultFor.sendFraction, 0.0, 1.0)));
    // At least 1, as a chunk of 0 would keep the loop below from advancing.
    const auto chunk = std::max<std::size_t> (1, faultFor.chunkBytes);

    out.push_back (fileCmd (Cmd::START_TRANSFER, id, faultFor.startName.empty() ? path : faultFor.startName,
                            faultFor.unknownLength ? 0 : node->audio->frames()));
    // Chunks line up behind those of an earlier download, so the data of two transfers does not
    // mix.
    auto due = std::max (now, lastDownloadDue);
    for (std::size_t at = 0; at < sent; at += chunk)
    {
        auto e = envelopeOf (msg_base::AUDIO_FILE_DATA);
        e->mutable_audio_file_data()->set_id (id);
        e->mutable_audio_file_data()->set_data (stream.data() + at, std::min (chunk, sent - at));
        due += ms (faultFor.chunkDelayMs);
        schedule (due, [e] (Outbox& o) { o.push_back (e); });
    }
    lastDownloadDue = due;
    // A stalled download gets no end command and is not counted in downloadsSent. Without the
    // stall flag a shortened stream is still ended as if complete.
    if (faultFor.stallAfterFraction && sent < stream.size())
    {
        log ("file store: download of \"" + path + "\" stalls after " + std::to_string (sent) + " of "
             + std::to_string (stream.size()) + " bytes");
        return;
    }
    // Due at the same time as the last chunk and scheduled after it, so this needs equal times to
    // keep their order.
    schedule (due, [this, id] (Outbox& o) {
        o.push_back (fileCmd (Cmd::END_TRANSFER, id, {}, 0));
        ++counters.downloadsSent;
    });
}

// Adds the result file in state "bouncing", reports it, then schedules the progress steps and the
// finish. With 3 steps of 100 ms, progress comes at 100, 200 and 300 ms and the finish at 400.
void SimFileStore::startBounce (const std::string& source, Outbox& out)
{
    ++counters.bouncesStarted;
    const auto folderPath = bounceFolder.empty() ? std::string ("Bounces") : "Bounces/" + bounceFolder;
    auto* folder = makeFolders (folderPath);
    const auto name = (source.empty() ? std::string ("Bounce-") : source + "-") + std::to_string (++bounceCounter) + ".wav";
    auto node = std::make_unique<Node>();
    node->name = name;
    node->state = "bouncing";
    node->progress = 0.0;
    folder->children.push_back (std::move (node));
    queueStatus (out);

    const auto path = folderPath + "/" + name;
    auto due = Clock::now();
    for (int step = 1; step <= bounceSteps; ++step)
    {
        due += ms (bounceStepMs);
        schedule (due, [this, path, step] (Outbox& o) {
            // Looked up again by path, because the node may have been cancelled, moved or deleted
            // since; a stored pointer would then dangle.
            auto* n = find (path);
            if (n == nullptr)
                return;
            // The + 1 keeps progress below 1 until the finish: 3 steps give 0.25, 0.50 and 0.75.
            n->progress = double (step) / double (bounceSteps + 1);
            auto e = envelopeOf (msg_base::AUDIO_FILE_PROPERTY);
            e->mutable_audio_file_property()->set_file_name (path);
            e->mutable_audio_file_property()->set_property ("progress");
            e->mutable_audio_file_property()->set_value (progressText (n->progress));
            o.push_back (std::move (e));
        });
    }
    if (bounceHeld)
    {
        // Progress steps still run, but no finish is scheduled; completeBounce supplies it.
        heldBounces.push_back (path);
        return;
    }
    schedule (due + ms (bounceStepMs), [this, path] (Outbox& o) { finishBounce (path, o); });
}

void SimFileStore::finishBounce (const std::string& path, Outbox& out)
{
    auto* n = find (path);
    if (n == nullptr)
        return;   // cancelled
    n->state.clear();
    n->progress = -1.0;
    n->audio = std::make_shared<const SimAudio> (bounceAudio);
    n->createdAtMs = nowMs();
    // The status goes first, so the client already sees the finished file when COMPLETE_BOUNCE
    // arrives.
    queueStatus (out);
    out.push_back (envelopeOf (msg_base::COMPLETE_BOUNCE));
}
}
