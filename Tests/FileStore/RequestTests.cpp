#include "FileStoreTest.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace rkw;
using namespace rkw::test;

namespace
{
const std::string tree = R"(<tree>
  <dir name="Bounces"><file name="a.wav"/><dir name="Sub"><file name="s.wav"/></dir></dir>
  <dir name="Set"><file name="one.wav"/><dir name="Inner"><file name="deep.wav"/></dir><file name="two.wav"/></dir>
  <file name="a.wav"/><file name="b.wav"/><file name="c.wav"/>
</tree>)";

const SampleFormat mono16 { 1, 16, false };

class RequestTest : public FileStoreTest
{
protected:
    void SetUp() override
    {
        FileStoreTest::SetUp();
        status (tree);
    }

    // The requested paths, in order.
    std::vector<std::string> requested() const
    {
        std::vector<std::string> out;
        for (const auto& e : commands (2))
            out.push_back (e->audio_file_cmd().file_name());
        return out;
    }

    // Serves one download the way the server does: start, data, complete.
    void serve (int transferId, const std::string& path, const std::vector<std::int32_t>& audio, int framesToSend = -1)
    {
        const int frames = (int) audio.size();
        manager->handleMessage (fileCmd (0, transferId, path, frames));
        const auto sent = framesToSend < 0 ? audio
                                           : std::vector<std::int32_t> (audio.begin(), audio.begin() + framesToSend);
        if (! sent.empty())
            manager->handleMessage (fileData (transferId, join (encodeBlocks (mono16, 48000, sent))));
        manager->handleMessage (fileCmd (1, transferId, path));
    }

    juce::File localFile (const char* name, int frames = 100)
    {
        const auto file = folder.getChildFile ("local").getChildFile (name);
        file.getParentDirectory().createDirectory();
        writeAudioFile (file, mono16, 48000.0, makeInterleaved (mono16, frames, 5));
        return file;
    }
};
}

TEST_F (RequestTest, DuplicateDownloadsAreRequestedOnce)
{
    manager->queueDownload ("a.wav");
    manager->queueDownload ("a.wav");   // the one being requested
    manager->queueDownload ("b.wav");
    manager->queueDownload ("b.wav");   // already queued
    EXPECT_EQ (manager->getCounters().downloadsQueued, 2);
    EXPECT_EQ (manager->getNode ("a.wav").getProperty ("state").toString(), "downloading");
    EXPECT_EQ (manager->getNode ("b.wav").getProperty ("state").toString(), "pending");

    // A node another view shows as downloading is left alone.
    manager->getNode ("c.wav").setProperty ("state", "downloading", nullptr);
    manager->queueDownload ("c.wav");
    EXPECT_EQ (manager->getCounters().downloadsQueued, 2);

    ASSERT_TRUE (waitForCommands (2, 1));
    EXPECT_EQ (requested(), std::vector<std::string> { "a.wav" });
}

TEST_F (RequestTest, DownloadsRunOneAtATime)
{
    const auto audio = makeInterleaved (mono16, 500, 9);
    for (const char* p : { "a.wav", "b.wav", "c.wav" })
        manager->queueDownload (p);
    EXPECT_TRUE (manager->hasPendingDownloads());

    const std::vector<std::string> order { "a.wav", "b.wav", "c.wav" };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (order[(size_t) i]);
        ASSERT_TRUE (waitForCommands (2, (size_t) i + 1));
        // Nothing more is requested while this one runs.
        EXPECT_EQ (requested(), std::vector<std::string> (order.begin(), order.begin() + i + 1));
        EXPECT_TRUE (manager->hasPendingDownloads());
        serve (100 + i, order[(size_t) i], audio);
        EXPECT_FALSE (manager->getNode (order[(size_t) i]).hasProperty ("state"));
        EXPECT_TRUE (readAudioFile (folder.getChildFile (order[(size_t) i])).interleaved == audio);
    }
    EXPECT_FALSE (manager->hasPendingDownloads());
    EXPECT_EQ (manager->getCounters().downloadsQueued, 0);
    EXPECT_EQ (manager->getCounters().downloadsDone, 0);
}

TEST_F (RequestTest, DownloadProgressFollowsTheSamplesWritten)
{
    manager->queueDownload ("a.wav");
    manager->handleMessage (fileCmd (0, 5, "a.wav", 3));
    manager->handleMessage (fileData (5, join (encodeBlocks (mono16, 48000, makeInterleaved (mono16, 1, 2)))));
    EXPECT_NEAR ((double) manager->getNode ("a.wav").getProperty ("progress"), 0.33, 1e-6);
    manager->handleMessage (fileCmd (1, 5, "a.wav"));

    // An unknown length shows no progress.
    manager->queueDownload ("b.wav");
    manager->handleMessage (fileCmd (0, 6, "b.wav", 0));
    manager->handleMessage (fileData (6, join (encodeBlocks (mono16, 48000, makeInterleaved (mono16, 50, 2)))));
    EXPECT_EQ ((double) manager->getNode ("b.wav").getProperty ("progress"), 0.0);
}

TEST_F (RequestTest, CompletionOfAnUnknownIdCountsAndMovesOn)
{
    manager->queueDownload ("a.wav");
    manager->queueDownload ("b.wav");
    manager->handleMessage (fileCmd (1, 999, ""));
    EXPECT_EQ (manager->getCounters().downloadsDone, 1);
    // a.wav's own completion never came, so b.wav still waits.
    ASSERT_TRUE (waitForCommands (2, 1));
    EXPECT_EQ (requested().size(), 1u);
}

// A started download given up by the watch takes its temporary file with
// it; what of it still comes later counts for nothing, and the id it had
// serves a later download as any other, also one whose completion never came.
TEST_F (RequestTest, AnAbandonedDownloadIgnoresWhatComesLateAndItsIdServesAgain)
{
    const auto audio = makeInterleaved (mono16, 400, 6);
    const auto part = join (encodeBlocks (mono16, 48000, makeInterleaved (mono16, 100, 1)));
    // No time at all: the next look gives up whatever runs.
    manager->setDownloadTimeoutMs (0);
    for (const char* p : { "a.wav", "b.wav", "c.wav" })
        manager->queueDownload (p);
    manager->handleMessage (fileCmd (0, 7, "a.wav", 400));
    manager->handleMessage (fileData (7, part));
    ASSERT_EQ (filesBelow (folder).size(), 1) << "its temporary file";

    manager->checkTimeouts();
    EXPECT_TRUE (log.mentions ("ERROR, cfs mgr, the download of a.wav stalled, nothing received for 0 ms, skipped"));
    EXPECT_TRUE (log.mentions ("ended before its completion (100 samples)"));
    EXPECT_EQ (filesBelow (folder).size(), 0);
    EXPECT_FALSE (manager->getNode ("a.wav").hasProperty ("state"));
    EXPECT_EQ (manager->getNotice().number, 1);
    EXPECT_EQ (manager->getNotice().text, "Download of \"a.wav\" stopped: nothing arrived for 0 ms");
    ASSERT_TRUE (waitForCommands (2, 2));

    // Late pieces of it change nothing.
    manager->handleMessage (fileData (7, part));
    manager->handleMessage (fileCmd (1, 7, "a.wav"));
    EXPECT_EQ (manager->getCounters().downloadsDone, 1);
    EXPECT_EQ (filesBelow (folder).size(), 0);

    // The next one is given up too, and its id comes back without its completion.
    manager->handleMessage (fileCmd (0, 9, "b.wav", 400));
    manager->checkTimeouts();
    ASSERT_TRUE (waitForCommands (2, 3));
    manager->setDownloadTimeoutMs (CFSMgr::defaultDownloadTimeoutMs);
    serve (9, "c.wav", audio);
    EXPECT_TRUE (readAudioFile (folder.getChildFile ("c.wav")).interleaved == audio);
    EXPECT_EQ (filesBelow (folder).joinIntoString (","), "c.wav");
    EXPECT_FALSE (manager->hasPendingDownloads());
}

TEST_F (RequestTest, ASecondStartOfTheSameIdReplacesTheFirst)
{
    const auto audio = makeInterleaved (mono16, 300, 4);
    manager->queueDownload ("a.wav");
    manager->handleMessage (fileCmd (0, 8, "a.wav", 300));
    manager->handleMessage (fileData (8, join (encodeBlocks (mono16, 48000, makeInterleaved (mono16, 100, 1)))));
    serve (8, "a.wav", audio);
    EXPECT_TRUE (readAudioFile (folder.getChildFile ("a.wav")).interleaved == audio);
    // The first, replaced before its completion, was thrown away.
    EXPECT_TRUE (log.mentions ("ended before its completion (100 samples)"));
}

TEST_F (RequestTest, ServerNamesNeverLeaveTheDownloadFolder)
{
    const auto audio = makeInterleaved (mono16, 200, 4);
    const auto downloads = folder.getChildFile ("dl");
    ASSERT_TRUE (downloads.createDirectory());
    settings.setValue ("recorderWavDir", downloads.getFullPathName());
    std::size_t requests = 0;

    // A start for a path this client did not request is ignored.
    manager->queueDownload ("a.wav");
    ASSERT_TRUE (waitForCommands (2, ++requests));
    manager->handleMessage (fileCmd (0, 1, "../evil.wav", 200));
    manager->handleMessage (fileData (1, join (encodeBlocks (mono16, 48000, audio))));
    EXPECT_TRUE (log.mentions ("start of a download not requested"));
    serve (2, "a.wav", audio);

    // Requested paths whose last element is no safe name are skipped and
    // counted done; the queue moves on.
    for (const char* hostile : { "..", "a/..", "x/", "." })
    {
        SCOPED_TRACE (hostile);
        log.clear();
        manager->queueDownload (hostile);
        manager->queueDownload ("b.wav");
        ASSERT_TRUE (waitForCommands (2, ++requests));
        serve (3, hostile, audio);
        EXPECT_TRUE (log.mentions ("unsafe file name from the server"));
        ASSERT_TRUE (waitForCommands (2, ++requests));
        EXPECT_EQ (requested().back(), "b.wav");
        serve (4, "b.wav", audio);
        EXPECT_EQ (manager->getCounters().downloadsQueued, 0);
    }

    // A name no audio file can have is skipped the same way.
    manager->queueDownload ("notes.txt");
    serve (6, "notes.txt", audio);
    EXPECT_TRUE (log.mentions ("not a WAV or AIFF file name, download skipped: notes.txt"));

    // A traversal in the folders only ends in the download folder itself.
    manager->queueDownload ("a/../../x.wav");
    serve (5, "a/../../x.wav", audio);

    manager->queueDownloadInto ("a.wav", "../up");
    EXPECT_TRUE (log.mentions ("unsafe folder name"));

    EXPECT_EQ (filesBelow (folder).joinIntoString (","), "dl/a.wav,dl/b.wav,dl/x.wav");
    EXPECT_FALSE (manager->hasPendingDownloads());
}

TEST_F (RequestTest, FolderDownloadsLandInAFolderOfTheSameName)
{
    const auto audio = makeInterleaved (mono16, 100, 4);
    manager->queueFolderDownload ("Set");
    EXPECT_EQ (manager->getCounters().downloadsQueued, 2);
    ASSERT_TRUE (waitForCommands (2, 1));
    serve (1, "Set/one.wav", audio);
    ASSERT_TRUE (waitForCommands (2, 2));
    serve (2, "Set/two.wav", audio);
    EXPECT_EQ (requested(), (std::vector<std::string> { "Set/one.wav", "Set/two.wav" }));
    EXPECT_TRUE (folder.getChildFile ("Set/one.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Set/two.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("one.wav").exists());

    // A folder whose server name is no safe name is refused.
    status (R"(<tree><dir name=".."><file name="x.wav"/></dir></tree>)");
    manager->queueFolderDownload ("..");
    EXPECT_EQ (manager->getCounters().downloadsQueued, 0);
}

TEST_F (RequestTest, DownloadIntoASubFolder)
{
    const auto audio = makeInterleaved (mono16, 100, 4);
    manager->queueDownload ("b.wav");   // holds the queue
    manager->queueDownloadInto ("Bounces/Sub/s.wav", "Sub");
    EXPECT_TRUE (folder.getChildFile ("Sub").isDirectory());
    // A repeat before completion is a duplicate and keeps the sub-folder target.
    manager->queueDownload ("Bounces/Sub/s.wav");
    EXPECT_EQ (manager->getCounters().downloadsQueued, 2);

    serve (1, "b.wav", audio);
    serve (2, "Bounces/Sub/s.wav", audio);
    EXPECT_TRUE (folder.getChildFile ("Sub/s.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("s.wav").exists());
}

TEST_F (RequestTest, UploadsQueueOnceAndConfirmFromTheTree)
{
    // Large enough that it cannot end while the server does not read.
    const auto file = localFile ("u.wav", 4000000);
    peer->pauseReading (true);
    manager->queueUpload (file, "Bounces/a.wav");
    manager->queueUpload (file, "Bounces/a.wav");   // running
    manager->queueUpload (file, "new.wav");
    manager->queueUpload (file, "new.wav");         // queued
    EXPECT_EQ (manager->getCounters().uploadsQueued, 2);
    EXPECT_EQ (manager->getNode ("Bounces/a.wav").getProperty ("state").toString(), "uploading");
    peer->pauseReading (false);

    // Both run, one after the other, to their complete commands.
    ASSERT_TRUE (waitForCommands (1, 2, 30000));
    const auto starts = commands (0);
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[0]->audio_file_cmd().file_name(), "Bounces/a.wav");
    EXPECT_EQ (starts[0]->audio_file_cmd().id(), 0);
    EXPECT_EQ (starts[1]->audio_file_cmd().id(), 1);
    EXPECT_TRUE (manager->hasPendingUploads());

    const auto later = std::to_string (juce::Time::currentTimeMillis() + 60000);
    status (R"(<tree><dir name="Bounces"><file name="a.wav" created_at=")" + later + R"("/></dir><file name="new.wav" created_at=")"
            + later + R"("/></tree>)");
    EXPECT_FALSE (manager->hasPendingUploads());
}

TEST_F (RequestTest, AFailedUploadLeavesTheStoreIdle)
{
    manager->queueUpload (folder.getChildFile ("missing.wav"), "b.wav");
    // Its end arrives on the executor; the store then no longer reads busy.
    EXPECT_TRUE (waitUntil ([&] { return ! manager->hasPendingUploads(); }, 10000));
    EXPECT_FALSE (manager->getNode ("b.wav").hasProperty ("state"));
    EXPECT_TRUE (log.mentions ("ERROR, cfs mgr, upload failed: b.wav"));
    EXPECT_TRUE (commands (0).empty());
}

TEST_F (RequestTest, CancelAQueuedUploadSendsNothing)
{
    // The server does not read, so the first upload cannot end meanwhile.
    peer->pauseReading (true);
    manager->queueUpload (localFile ("big.wav", 4000000), "a.wav");
    manager->queueUpload (localFile ("small.wav"), "b.wav");
    EXPECT_EQ (manager->getNode ("b.wav").getProperty ("state").toString(), "pending");

    manager->cancelUpload ("b.wav");
    EXPECT_EQ (manager->getCounters().uploadsQueued, 1);
    EXPECT_FALSE (manager->getNode ("b.wav").hasProperty ("state"));
    peer->pauseReading (false);

    ASSERT_TRUE (waitForCommands (1, 1, 20000));
    for (const auto& e : peer->received())
    {
        if (e->id() == Id::AUDIO_FILE_CMD)
        {
            EXPECT_NE (e->audio_file_cmd().file_name(), "b.wav");
        }
    }
    EXPECT_TRUE (commands (3).empty());
}

TEST_F (RequestTest, CancelTheRunningUploadLeavesNoDataBehindTheCancel)
{
    // The server does not read, so the upload's data backs up in the queue.
    peer->pauseReading (true);
    manager->queueUpload (localFile ("big.wav", 4000000), "a.wav");
    ASSERT_TRUE (waitUntil ([&] { return peer->sender().countQueuedFileData() >= 20; }, 20000));

    // The cancel goes out on the caller's thread once the socket takes it,
    // so it runs beside the test until the server reads again.
    std::thread canceller ([&] { manager->cancelUpload ("a.wav"); });
    const bool purged = waitUntil ([&] { return peer->sender().countQueuedFileData() == 0; }, 10000);
    peer->pauseReading (false);
    canceller.join();
    ASSERT_TRUE (purged);
    EXPECT_FALSE (manager->hasPendingUploads());

    ASSERT_TRUE (waitForCommands (3, 1));
    // A later marker: everything sent before it has arrived.
    manager->duplicateEntity ("marker");
    ASSERT_TRUE (peer->waitFor ([] (const auto& all) { return all.back()->id() == Id::AUDIO_FILE_DUPLICATE; }, 10000));
    bool cancelSeen = false;
    int dataAfter = 0;
    for (const auto& e : peer->received())
    {
        if (e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == 3)
        {
            cancelSeen = true;
            EXPECT_EQ (e->audio_file_cmd().id(), 0);
            EXPECT_EQ (e->audio_file_cmd().file_name(), "a.wav");
        }
        else if (cancelSeen && e->id() == Id::AUDIO_FILE_DATA && e->audio_file_data().id() == 0)
            ++dataAfter;
    }
    EXPECT_TRUE (cancelSeen);
    EXPECT_EQ (dataAfter, 0);
    EXPECT_TRUE (commands (1).empty());
}

TEST_F (RequestTest, CancelAnUploadThisClientDoesNotRun)
{
    manager->getNode ("c.wav").setProperty ("state", "uploading", nullptr);
    manager->cancelUpload ("c.wav");
    manager->cancelUpload ("b.wav");   // not uploading anywhere: nothing
    ASSERT_TRUE (waitForCommands (3, 1));
    const auto cancels = commands (3);
    ASSERT_EQ (cancels.size(), 1u);
    EXPECT_EQ (cancels[0]->audio_file_cmd().id(), 0);
    EXPECT_EQ (cancels[0]->audio_file_cmd().file_name(), "c.wav");
}

TEST_F (RequestTest, RenameMovesThePeakData)
{
    const struct
    {
        const char* path;
        const char* newPath;
    } cases[] = { { "a.wav", "b2.wav" }, { "Bounces/a.wav", "Bounces/b2.wav" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto e = makeEnvelope (Id::AUDIO_FILE_PEAKS);
        e->mutable_audio_file_peaks()->set_file_name (c.path);
        e->mutable_audio_file_peaks()->set_num_points (1);
        e->mutable_audio_file_peaks()->set_num_channels (1);
        e->mutable_audio_file_peaks()->add_peaks (-0.5f);
        e->mutable_audio_file_peaks()->add_peaks (0.5f);
        manager->handleMessage (e);

        manager->renameEntity (c.path, "b2.wav");
        EXPECT_EQ (manager->getPeaks (c.path).getNumChannels(), 0);
        EXPECT_EQ (manager->getPeaks (c.newPath).getNumPoints(), 1);
        EXPECT_TRUE (manager->getNode (c.newPath).isValid());
    }
    ASSERT_TRUE (peer->waitFor ([] (const auto& all) {
        int n = 0;
        for (const auto& e : all)
            n += e->id() == Id::AUDIO_FILE_RENAME ? 1 : 0;
        return n == 2;
    }, 5000));
}

TEST_F (RequestTest, NamesTypedByTheUserMustBeOneElement)
{
    for (const char* name : { "x/y.wav", "..", ".", "", "tab\there" })
    {
        SCOPED_TRACE (name);
        manager->renameEntity ("b.wav", name);
        manager->newFolder ("", name);
    }
    EXPECT_TRUE (manager->getNode ("b.wav").isValid());
    manager->duplicateEntity ("b.wav");   // a marker: everything before it has arrived
    ASSERT_TRUE (peer->waitFor ([] (const auto& all) { return ! all.empty() && all.back()->id() == Id::AUDIO_FILE_DUPLICATE; }, 5000));
    for (const auto& e : peer->received())
    {
        EXPECT_NE (e->id(), Id::AUDIO_FILE_RENAME);
        EXPECT_NE (e->id(), Id::AUDIO_FILE_NEW_DIR);
    }
}

TEST_F (RequestTest, TreeChangesAreLocalAtOnceAndRequested)
{
    manager->moveEntity ("b.wav", "");        // to the root: appended at the end
    EXPECT_EQ (manager->getTree().getChild (manager->getTree().getNumChildren() - 1).getProperty ("name").toString(), "b.wav");
    manager->moveEntity ("c.wav", "Set");
    EXPECT_TRUE (manager->getNode ("Set/c.wav").isValid());
    manager->moveEntity ("Set", "Set/Inner"); // below itself: only removed locally
    EXPECT_FALSE (manager->getNode ("Set").isValid());
    manager->deleteEntity ("Bounces/Sub");
    EXPECT_FALSE (manager->getNode ("Bounces/Sub/s.wav").isValid());
    manager->newFolder ("Bounces", "Fresh");
    EXPECT_EQ (manager->getNode ("Bounces/Fresh").getType().toString(), "dir");
    manager->moveEntity ("missing.wav", "Bounces");   // still requested
    manager->duplicateEntity ("a.wav");

    ASSERT_TRUE (peer->waitFor ([] (const auto& all) { return all.size() >= 7; }, 5000));
    const auto all = peer->received();
    ASSERT_EQ (all.size(), 7u);
    EXPECT_EQ (all[0]->audio_file_move().source(), "b.wav");
    EXPECT_EQ (all[0]->audio_file_move().destination(), "");
    EXPECT_EQ (all[2]->audio_file_move().destination(), "Set/Inner");
    EXPECT_EQ (all[3]->audio_file_delete().file_name(), "Bounces/Sub");
    EXPECT_EQ (all[4]->audio_file_new_dir().parent_path(), "Bounces");
    EXPECT_EQ (all[4]->audio_file_new_dir().dir_name(), "Fresh");
    EXPECT_EQ (all[5]->audio_file_move().source(), "missing.wav");
    EXPECT_EQ (all[6]->audio_file_duplicate().file_name(), "a.wav");
}

TEST_F (RequestTest, ResetEmptiesEverything)
{
    manager->queueDownload ("a.wav");
    manager->queueDownload ("b.wav");
    manager->handleMessage (fileCmd (0, 1, "a.wav", 100));
    manager->queueUpload (localFile ("u.wav"), "u.wav");
    manager->reset();
    EXPECT_FALSE (manager->getTree().isValid());
    EXPECT_FALSE (manager->hasPendingDownloads());
    EXPECT_FALSE (manager->hasPendingUploads());
    const auto c = manager->getCounters();
    EXPECT_EQ (c.downloadsQueued + c.downloadsDone + c.uploadsQueued + c.uploadsDone, 0);

    // The next connection starts afresh: upload ids from 0, new downloads requested.
    status (tree);
    manager->queueDownload ("b.wav");
    ASSERT_TRUE (peer->waitFor ([] (const auto& all) {
        int n = 0;
        for (const auto& e : all)
            n += (e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == 2) ? 1 : 0;
        return n == 2;
    }, 5000));
}

TEST_F (RequestTest, AFullSendQueueIsLoggedAndLeavesTheLocalChange)
{
    // The server stops reading; the queue is filled to its limit before each
    // request (the send thread moves some into the socket until it is full:
    // large messages fill it soon, one shared message costs little queued).
    peer->pauseReading (true);
    const auto filler = fileData (999, std::vector<char> (8192, 'x'));
    const auto fill = [&] {
        try
        {
            for (;;)
                peer->sender().push (filler);
        }
        catch (const std::runtime_error&)
        {
        }
    };

    for (int round = 0; round < 100 && ! log.mentions ("not sent: send, queue full"); ++round)
    {
        fill();
        EXPECT_NO_THROW (manager->deleteEntity ("a.wav"));
    }
    EXPECT_FALSE (manager->getNode ("a.wav").isValid());
    EXPECT_TRUE (log.mentions ("ERROR, cfs mgr, delete of a.wav not sent: send, queue full"));

    // A queue that stays full for the request: after the fill the send
    // thread may still move one more filler into the socket, which frees a
    // place, and a download that went out would leave no second try. With
    // no place left at all, the request is refused while any filler waits,
    // and the paused reader leaves thousands of them.
    fill();
    const auto queueLimit = peer->sender().getQueueLimit();
    peer->sender().setQueueLimit (0);
    EXPECT_NO_THROW (manager->queueDownload ("b.wav"));
    EXPECT_TRUE (log.mentions ("ERROR, cfs mgr, download request of b.wav not sent: send, queue full"));
    EXPECT_EQ (manager->getNode ("b.wav").getProperty ("state").toString(), "pending");

    // The lock was let go on the way out.
    std::thread other ([&] { EXPECT_TRUE (manager->getNode ("b.wav").isValid()); });
    other.join();

    // Once the queue drains, the waiting download goes out with the next request.
    peer->sender().clearQueue();
    peer->sender().setQueueLimit (queueLimit);
    peer->pauseReading (false);
    manager->queueDownload ("c.wav");
    ASSERT_TRUE (waitForCommands (2, 1));
    EXPECT_EQ (requested().front(), "b.wav");
}
