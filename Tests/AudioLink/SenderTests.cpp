#include "LogCapture.h"
#include "LoopbackPeer.h"
#include "MessagePump.h"
#include "Sender.h"

#include <gtest/gtest.h>

#include <thread>

using ClientAudio::msg_base;
using rkw::EnvelopePtr;
using rkw::Sender;
using rkw::test::ConnectedPair;
using rkw::test::LogCapture;
using rkw::test::waitFor;

namespace
{
EnvelopePtr setControl (int equipId, int index, float value)
{
    auto e = rkw::makeEnvelope (msg_base::SET_CONTROL);
    auto& c = *e->mutable_set_control();
    c.set_equip_id (equipId);
    c.set_control_index (index);
    c.set_value (value);
    return e;
}

EnvelopePtr audio (int channel, std::size_t bytes = 32)
{
    auto e = rkw::makeEnvelope (msg_base::AUDIO);
    e->mutable_audio()->set_channel (channel);
    e->mutable_audio()->set_data (std::string (bytes, char (channel)));
    return e;
}

EnvelopePtr fileData (int transfer, int block, std::size_t bytes = 16)
{
    auto e = rkw::makeEnvelope (msg_base::AUDIO_FILE_DATA);
    e->mutable_audio_file_data()->set_id (transfer);
    e->mutable_audio_file_data()->set_data (std::string (bytes, char (block)));
    return e;
}

// A peer that never reads, and a first envelope too large for the socket
// buffers: the "Sender" thread blocks writing it, and later pushes stay queued.
struct StalledSender
{
    ConnectedPair pair;
    std::shared_ptr<Sender> sender;

    explicit StalledSender (int watchdogMs = Sender::defaultWatchdogMs)
    {
        EXPECT_TRUE (pair.open());
        sender = std::make_shared<Sender> (pair.connection, nullptr, watchdogMs);
        sender->start();
        sender->push (fileData (99, 0, 48 * 1024 * 1024));
        // Taken off the queue, and its first bytes are at the peer: the
        // thread is in the write that cannot finish (or a short watchdog
        // has already ended it).
        EXPECT_TRUE (waitFor (
            [&] { return sender->queueSize() == 0 && (pair.peer.unreadBytes() > 0 || pair.events.lost.load()); }, rkw::test::failAfterMs));
    }

    ~StalledSender()
    {
        // Closing the peer makes the blocked write fail, so the thread ends.
        pair.peer.closePeer();
        sender->setConnected (false);
        sender->stop();
    }
};

std::vector<int> idsOf (const std::vector<EnvelopePtr>& envelopes)
{
    std::vector<int> ids;
    for (const auto& e : envelopes)
        ids.push_back (int (e->id()));
    return ids;
}
}

TEST (Sender, DropsPushesWhileNotConnected)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    Sender sender (pair.connection);
    sender.startThread();   // running, but the session has not marked it connected

    sender.push (setControl (3, 1, 0.5f));
    EXPECT_TRUE (log.contains (" Sender: dropping message (not connected), id=7"));
    EXPECT_EQ (sender.queueSize(), 0u);
    EXPECT_TRUE (pair.peer.readEnvelopes (200).empty());
    EXPECT_EQ (pair.peer.totalBytes(), 0u);
    sender.stop();
}

// The session stops a connection's sender only in the job that handles its
// loss, and a new connection may be open by then: what the old sender still
// tries to write must not go out on the new one, and its failed write must
// not shut the new one down.
TEST (Sender, AWriteForAnEndedConnectionNeverReachesTheNextOne)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    Sender sender (pair.connection);
    sender.start (pair.connection.getConnectionNumber());
    ASSERT_TRUE (waitFor ([&] { return log.contains (":0 send thread, start"); }, rkw::test::failAfterMs));

    pair.connection.disconnect();
    ASSERT_TRUE (pair.connection.connectToSocket ("127.0.0.1", pair.peer.getPort(), 2000) && pair.peer.accept());
    sender.push (setControl (1, 2, 0.5f));
    ASSERT_TRUE (waitFor ([&] { return ! sender.isThreadRunning(); }, rkw::test::failAfterMs))
        << "the write for the ended connection went out on the new one";

    // The new connection's own first frame is the first to arrive, on a
    // connection still open.
    const auto own = setControl (7, 1, 1.0f)->SerializeAsString();
    ASSERT_TRUE (pair.connection.sendFrame (own.data(), own.size())) << "the new connection was shut down";
    const auto got = pair.peer.readAtLeast (1, rkw::test::failAfterMs);
    ASSERT_FALSE (got.empty());
    EXPECT_EQ (got[0]->set_control().equip_id(), 7);
    EXPECT_FALSE (pair.peer.wasClosedByClient());
}

TEST (Sender, WritesEachEnvelopeAsOneFrameInOrder)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    Sender sender (pair.connection);
    sender.start();
    EXPECT_TRUE (waitFor ([&] { return log.contains (":0 send thread, start"); }, rkw::test::failAfterMs));

    for (int i = 0; i < 200; ++i)
        sender.push (setControl (i, i % 7, float (i) * 0.5f));
    sender.push (rkw::makeEnvelope (msg_base::PING_REQ));   // encodes to an empty payload

    const auto got = pair.peer.readAtLeast (201, rkw::test::failAfterMs);
    ASSERT_EQ (got.size(), 201u);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (got[std::size_t (i)]->id(), msg_base::SET_CONTROL);
        EXPECT_EQ (got[std::size_t (i)]->set_control().equip_id(), i);
        EXPECT_EQ (got[std::size_t (i)]->set_control().value(), float (i) * 0.5f);
    }
    EXPECT_EQ (got.back()->id(), msg_base::PING_REQ);
    EXPECT_TRUE (pair.peer.streamIntact());

    EXPECT_TRUE (sender.stop());
    EXPECT_TRUE (log.contains (":0 send thread, stop"));
}

// Producers on several threads and immediate sends at once: every frame
// arrives whole, none interleaved with another.
TEST (Sender, ConcurrentPushesAndImmediateSendsNeverInterleave)
{
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    Sender sender (pair.connection);
    sender.start();

    constexpr int producers = 4, perProducer = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < perProducer; ++i)
            {
                if (i % 3 == 0)
                    sender.sendNow (audio (t, 3000));
                else
                    sender.push (audio (t, 20000));
            }
        });

    const auto got = pair.peer.readAtLeast (producers * perProducer, rkw::test::failAfterMs);
    for (auto& t : threads)
        t.join();
    ASSERT_EQ (got.size(), std::size_t (producers * perProducer));
    EXPECT_TRUE (pair.peer.streamIntact());
    for (const auto& e : got)
    {
        ASSERT_EQ (e->id(), msg_base::AUDIO);
        const auto& data = e->audio().data();
        EXPECT_TRUE (data.size() == 3000 || data.size() == 20000);
        EXPECT_EQ (data.find_first_not_of (char (e->audio().channel())), std::string::npos);
    }
    sender.stop();
}

TEST (Sender, QueueLimitRefusesThePushAfterTheLimit)
{
    // 0: the limit a sender starts with.
    for (const std::size_t set : { std::size_t (0), std::size_t (5) })
    {
        SCOPED_TRACE (set);
        StalledSender stalled;
        auto& sender = *stalled.sender;
        if (set > 0)
            sender.setQueueLimit (set);
        const auto limit = set > 0 ? set : Sender::defaultQueueLimit;
        EXPECT_EQ (sender.getQueueLimit(), limit);
        const auto one = setControl (1, 1, 1.0f);   // shared: the queue holds pointers
        for (std::size_t i = 0; i < limit; ++i)
            sender.push (one);
        EXPECT_EQ (sender.queueSize(), limit);

        EXPECT_NO_THROW (sender.push (one));
        EXPECT_EQ (sender.queueSize(), limit + 1);
        try
        {
            sender.push (one);
            FAIL() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "send, queue full");
        }
        EXPECT_EQ (sender.queueSize(), limit + 1);
        sender.clearQueue();
    }
}

TEST (Sender, ClearAudioAndFileDataPurges)
{
    LogCapture log;
    StalledSender stalled;
    auto& sender = *stalled.sender;

    // Interleaved: audio, controls, meter and level readings, file data.
    sender.push (audio (0));
    sender.push (setControl (1, 0, 0.1f));
    sender.push (audio (1));
    sender.push (fileData (4, 1));
    sender.push (rkw::makeEnvelope (msg_base::INDICATOR));
    sender.push (fileData (5, 1));
    sender.push (audio (0));
    sender.push (rkw::makeEnvelope (msg_base::AUDIO_LINK_IND));
    sender.push (fileData (4, 2));
    sender.push (setControl (2, 0, 0.2f));
    sender.push (audio (1));
    sender.push (rkw::makeEnvelope (msg_base::OFFLINE_AUDIO));
    sender.push (audio (0));
    sender.push (fileData (5, 2));
    // Commands of both transfers, as an upload's start and end leave.
    for (const int transfer : { 4, 5 })
    {
        auto command = rkw::makeEnvelope (msg_base::AUDIO_FILE_CMD);
        command->mutable_audio_file_cmd()->set_id (transfer);
        sender.push (command);
    }
    ASSERT_EQ (sender.queueSize(), 16u);

    EXPECT_EQ (sender.countQueuedFileData(), 4);
    // A cancelled transfer leaves nothing behind, its commands included.
    sender.purgeTransfer (4);
    EXPECT_EQ (sender.countQueuedFileData(), 2);
    EXPECT_EQ (sender.queueSize(), 13u);

    sender.clearAudio();
    EXPECT_TRUE (log.contains (":0 sender, clear audio - items in queue: 13"));
    EXPECT_EQ (sender.queueSize(), 5u);
    EXPECT_EQ (sender.countQueuedFileData(), 2);

    sender.purgeTransfer (77);   // unknown transfer: nothing changes
    EXPECT_EQ (sender.queueSize(), 5u);

    // What is left leaves in its original order once the peer reads.
    const auto got = stalled.pair.peer.readAtLeast (6, rkw::test::failAfterMs);
    ASSERT_EQ (got.size(), 6u);
    EXPECT_EQ (idsOf (got), (std::vector<int> { 52, 7, 52, 7, 52, 51 }));
    EXPECT_EQ (got[5]->audio_file_cmd().id(), 5);
    EXPECT_EQ (got[1]->set_control().equip_id(), 1);
    EXPECT_EQ (got[2]->audio_file_data().id(), 5);
    EXPECT_EQ (got[2]->audio_file_data().data(), std::string (16, char (1)));
    EXPECT_EQ (got[3]->set_control().equip_id(), 2);
    EXPECT_EQ (got[4]->audio_file_data().data(), std::string (16, char (2)));
}

TEST (Sender, ClearAudioKeepsControlsInOrderOnTheWire)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    auto sender = std::make_shared<Sender> (pair.connection);
    sender->start();
    // Block the thread on a large frame, queue, clear, then let the peer read.
    sender->push (fileData (99, 0, 48 * 1024 * 1024));
    ASSERT_TRUE (waitFor ([&] { return sender->queueSize() == 0; }, rkw::test::failAfterMs));
    for (int i = 0; i < 5; ++i)
    {
        sender->push (audio (i % 2));
        if (i == 1 || i == 3)
            sender->push (setControl (10 + i, i, 0.0f));
    }
    sender->clearAudio();
    EXPECT_TRUE (log.contains (":0 sender, clear audio - items in queue: 7"));

    const auto got = pair.peer.readAtLeast (3, rkw::test::failAfterMs);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (idsOf (got), (std::vector<int> { 52, 7, 7 }));
    EXPECT_EQ (got[1]->set_control().equip_id(), 11);
    EXPECT_EQ (got[2]->set_control().equip_id(), 13);
    sender->stop();
}

TEST (Sender, WatchdogShutsAHungWriteDown)
{
    LogCapture log;
    StalledSender stalled (300);
    auto& sender = *stalled.sender;

    ASSERT_TRUE (waitFor ([&] { return log.contains (":0 send, timeout"); }, rkw::test::failAfterMs));
    EXPECT_TRUE (waitFor ([&] { return ! sender.isThreadRunning(); }, rkw::test::failAfterMs));
    EXPECT_TRUE (log.contains (":0 send, Exception: send, message send failed"));
    EXPECT_TRUE (log.contains (":0 send thread, stop"));
    EXPECT_TRUE (waitFor ([&] { return stalled.pair.events.lost.load(); }, rkw::test::failAfterMs));

    // Still marked connected, but the thread has ended: pushes vanish quietly.
    log.clear();
    sender.push (setControl (1, 1, 1.0f));
    EXPECT_EQ (sender.queueSize(), 0u);
    EXPECT_TRUE (log.snapshot().empty());
}

TEST (Sender, PeerClosingDuringAWriteEndsTheThreadAndANewConnectionStartsFresh)
{
    LogCapture log;
    StalledSender stalled;
    auto& sender = *stalled.sender;
    sender.push (setControl (1, 1, 1.0f));
    sender.push (setControl (1, 2, 1.0f));

    stalled.pair.peer.closePeer();
    ASSERT_TRUE (waitFor ([&] { return ! sender.isThreadRunning(); }, rkw::test::failAfterMs));
    EXPECT_TRUE (log.contains (":0 send, Exception: send, message send failed"));
    EXPECT_TRUE (waitFor ([&] { return stalled.pair.events.lost.load(); }, rkw::test::failAfterMs));
    EXPECT_EQ (sender.queueSize(), 2u);   // kept until the next connection clears them

    // The connection-lost job, then a new connection on the same Sender.
    sender.setConnected (false);
    EXPECT_TRUE (sender.stop());
    ASSERT_TRUE (stalled.pair.open());
    sender.start();
    EXPECT_EQ (sender.queueSize(), 0u);
    sender.push (setControl (8, 3, 0.25f));
    const auto got = stalled.pair.peer.readAtLeast (1, rkw::test::failAfterMs);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0]->set_control().equip_id(), 8);
}

TEST (Sender, StopOfABlockedThreadShutsTheSocketDown)
{
    LogCapture log;
    StalledSender stalled;
    auto& sender = *stalled.sender;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE (sender.stop());
    EXPECT_GE (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (Sender::stopWaitMs));
    EXPECT_TRUE (log.contains (":0 thread Sender did not exit - try disconnect"));
    EXPECT_TRUE (waitFor ([&] { return ! sender.isThreadRunning(); }, rkw::test::failAfterMs));
}

TEST (Sender, ImmediateSendsWriteAtOnceAndNeverThrow)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    Sender sender (pair.connection);

    // No thread and not connected: sendNow still writes.
    sender.sendNow (rkw::makeEnvelope (msg_base::PING_REQ));
    auto got = pair.peer.readAtLeast (1, rkw::test::failAfterMs);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0]->id(), msg_base::PING_REQ);

    pair.connection.disconnect();
    EXPECT_NO_THROW (sender.sendNow (setControl (1, 1, 1.0f)));
    EXPECT_TRUE (log.contains (":0 send, Exception: send, message send failed"));
    EXPECT_NO_THROW (sender.sendNow (nullptr));
}
