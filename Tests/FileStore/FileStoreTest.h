/*
 * Builds the pieces the file store tests share: protocol messages as a server would send them, a
 * polling wait, and a fixture that puts a real CFSMgr between those messages and a loopback peer.
 * A test feeds a server message straight into the manager through handleMessage, then looks at the
 * manager's tree. What the manager sends in return passes through the peer's sender and is found
 * by searching the peer's record.
 */
#pragma once

#include "CFSMgr.h"
#include "Envelope.h"
#include "LoopbackPeer.h"
#include "TransferTest.h"
#include "UserSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rkw::test
{
using Id = ClientAudio::msg_base;

// Polls a condition that no event announces; the deadline only bounds failure.
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // Past the deadline the condition gets one last look, so a thread that was held up for
        // long still reports a condition met meanwhile.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        // This yields without dispatching messages, so a condition that needs the calling thread's
        // message loop would never come true here.
        juce::Thread::yield();
    }
    return true;
}

// Every file below a folder, as paths relative to it.
inline juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));
    // Directory iteration promises no order; the case-sensitive sort lets a test compare the list
    // with a fixed one.
    names.sort (false);
    return names;
}

inline EnvelopePtr statusMessage (const std::string& xml)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_STATUS);
    e->mutable_audio_file_status()->set_status (xml);
    return e;
}

inline EnvelopePtr fileCmd (int cmd, int transferId, const std::string& path, juce::int64 totalSamples = 0)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_CMD);
    auto* body = e->mutable_audio_file_cmd();
    body->set_cmd (static_cast<ClientAudio::msg_audio_file_cmd::cmd_e> (cmd));
    body->set_id (transferId);
    body->set_file_name (path);
    body->set_num_samples (totalSamples);
    return e;
}

inline EnvelopePtr fileData (int transferId, const std::vector<char>& bytes)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_DATA);
    e->mutable_audio_file_data()->set_id (transferId);
    // The length goes along with the pointer, so zero bytes inside the audio data survive.
    e->mutable_audio_file_data()->set_data (bytes.data(), bytes.size());
    return e;
}

inline EnvelopePtr fileProperty (const std::string& path, const std::string& property, const std::string& value)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_PROPERTY);
    auto* body = e->mutable_audio_file_property();
    body->set_file_name (path);
    body->set_property (property);
    body->set_value (value);
    return e;
}

// Counts every notification of a tree and everything below it.
struct TreeChanges : juce::ValueTree::Listener
{
    // A ValueTree's listeners belong to the object they were added to, not to the shared node, so
    // the registration lasts only as long as this member copy.
    explicit TreeChanges (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~TreeChanges() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++count; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++count; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { ++count; }

    juce::ValueTree tree;
    // Listeners run on whichever thread changes the tree, which may be the store's own while the
    // test reads the count.
    std::atomic<int> count { 0 };
};

// A manager whose download folder is the test's temporary folder, sending
// through a loopback peer that records what reaches the server.
class FileStoreTest : public TransferTest
{
protected:
    FileStoreTest() : TransferTest ("rkw-cfs-") {}

    void SetUp() override
    {
        TransferTest::SetUp();
        settings.setValue ("recorderWavDir", folder.getFullPathName());
        peer = std::make_unique<LoopbackPeer>();
        // The peer owns its sender and outlives the manager.
        std::shared_ptr<Sender> shared (&peer->sender(), [] (Sender*) {});
        manager = std::make_unique<CFSMgr> (shared, &settings);
    }

    void TearDown() override
    {
        // The manager goes first: its shared pointer to the peer's sender has an empty deleter and
        // would dangle once the peer is gone.
        manager.reset();
        peer.reset();
        TransferTest::TearDown();
    }

    // The AUDIO_FILE_CMD messages with that command the peer has received.
    std::vector<EnvelopePtr> commands (int cmd) const
    {
        std::vector<EnvelopePtr> out;
        for (const auto& e : peer->received())
            if (e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == cmd)
                out.push_back (e);
        return out;
    }

    // Counts from the peer's whole record, not from the moment of the call: after one such
    // command, waiting for another takes a count of 2.
    bool waitForCommands (int cmd, std::size_t count, int timeoutMs = 5000) const
    {
        return peer->waitFor ([cmd, count] (const std::vector<EnvelopePtr>& all) {
            std::size_t n = 0;
            for (const auto& e : all)
                n += (e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == cmd) ? 1 : 0;
            return n >= count;
        }, timeoutMs);
    }

    // A status, and whatever waits behind it, handled on the store's own thread.
    void status (const std::string& xml)
    {
        // Don't call this with the manager lock held: the merge needs that lock on another thread,
        // so the wait would run its full 20 seconds and fail.
        manager->handleMessage (statusMessage (xml));
        EXPECT_TRUE (waitUntil ([&] { return ! manager->isMergingStatus(); }, 20000)) << "a status still merging";
    }

    UserSettings settings;
    std::unique_ptr<LoopbackPeer> peer;
    std::unique_ptr<CFSMgr> manager;
};
}
