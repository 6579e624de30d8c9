// The client's file store against the simulator's when transfers go wrong:
// requests while disconnected, cut downloads, names at the file-name limit,
// folder links in the download folder, starts that never come and statuses
// that cannot be read. None of them may end the connection, keep the store
// busy or touch a file it should not.
#include "FileStoreRig.h"
#include "FileStoreTest.h"
#include "LogText.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rkw;
using namespace rkw::test;

namespace
{
using sim::SimAudio;
using Faults = sim::SimFileStore::DownloadFaults;

bool connectionLostAndHandled (FileStoreRig& rig)
{
    return pumpUntil ([&] {
        return rig.session().getConnectionState() == 0
            && rig.log->countPrefix ("connection lost complete") >= rig.log->countPrefix ("connection made");
    }, 10000);
}
}

TEST (FileStoreFaults, TransfersAskedForWhileDisconnectedAreRefusedAndTheNextConnectionStreams)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 2000, 1);
    rig.server().addFile ("a.wav", audio);
    rig.server().addFile ("Set/b.wav", audio);
    const SampleFormat format { 1, 16, false };
    const auto local = rig.folder.getChildFile ("up.wav");
    writeAudioFile (local, format, 48000.0, makeInterleaved (format, 1000, 2));

    // Never connected yet, and then after a connection was lost.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "before the first connection" : "after a lost connection");
        if (round == 1)
        {
            ASSERT_TRUE (rig.connectWithTree());
            rig.simulator->closeConnection();
            ASSERT_TRUE (connectionLostAndHandled (rig));
        }
        const int before = rig.log->countPrefix ("ERROR, cfs mgr, not connected");
        rig.files().queueDownload ("a.wav");
        rig.files().queueDownloadInto ("Set/b.wav", "Set");
        rig.files().queueFolderDownload ("Set");
        rig.files().queueUpload (local, "up.wav");
        EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, not connected") - before, 4);
        EXPECT_FALSE (rig.files().hasPendingDownloads());
        EXPECT_FALSE (rig.files().hasPendingUploads());
        EXPECT_FALSE (rig.session().isFileStoreBusy());
    }

    // The next connection is not busy with any of them: it transfers and streams.
    ASSERT_TRUE (rig.connectWithTree());
    EXPECT_FALSE (rig.session().isFileStoreBusy());
    rig.files().queueDownload ("a.wav");
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile ("a.wav"))));
    EXPECT_EQ (rig.server().uploads().size(), 0u);
    EXPECT_EQ (rig.server().downloadRequests(), std::vector<std::string> { "a.wav" });
}

// A stream of unknown length that the connection cuts half way is not a
// whole file, however it ends: the user's older file stays as it was, and
// no temporary file is left beside it. The same stream, completed, replaces it.
TEST (FileStoreFaults, ADownloadOfUnknownLengthReplacesTheFileOnlyOnceComplete)
{
    for (const bool cut : { true, false })
    {
        SCOPED_TRACE (cut ? "cut" : "complete");
        FileStoreRig rig;
        const auto audio = SimAudio::noise (2, 48000, 16, false, 96000, 4);
        rig.server().addFile ("keep.wav", audio);
        rig.server().setDownloadFaults ("keep.wav", Faults { 4000, cut ? 20.0 : 0.0, 1.0, {}, true });
        const auto older = rig.downloads().getChildFile ("keep.wav");
        ASSERT_TRUE (older.replaceWithText ("the user's own take"));
        ASSERT_TRUE (rig.connectWithTree());

        rig.files().queueDownload ("keep.wav");
        if (cut)
        {
            // Cut once the decoded audio is on its way into the temporary file.
            ASSERT_TRUE (pumpUntil ([&] { return filesBelow (rig.downloads()).size() == 2; }, 10000));
            rig.simulator->closeConnection();
            ASSERT_TRUE (connectionLostAndHandled (rig));
            EXPECT_EQ (older.loadFileAsString(), "the user's own take");
            EXPECT_TRUE (rig.log->containsPrefix ("audio file receive, ended before its completion"));
        }
        else
        {
            ASSERT_TRUE (rig.waitForIdle());
            EXPECT_TRUE (sameAudio (audio, readAudioFile (older)));
        }
        EXPECT_EQ (filesBelow (rig.folder).joinIntoString (","), "dl/keep.wav");
    }
}

// Names up to the file-name limit arrive, whatever their temporary file's
// name would need; a longer one is refused before anything is written; a
// download whose file cannot be created is skipped. The connection stays and
// the queue goes on to the next download every time.
TEST (FileStoreFaults, NamesAtTheFileNameLimitAndAFailedReceiverSkipOnlyThemselves)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 3000, 5);
    juce::String twoByteChars;
    for (int i = 0; i < 125; ++i)
        twoByteChars += juce::String::charToString (0x00e4);   // two bytes each in UTF-8
    const auto longest = juce::String::repeatedString ("n", 251) + ".wav";    // 255 bytes
    const auto wide = twoByteChars + ".wav";                                  // 254 bytes
    const auto tooLong = juce::String::repeatedString ("x", 252) + ".wav";    // 256 bytes
    for (const auto& name : { longest, wide, tooLong, juce::String ("after.wav") })
        rig.server().addFile (name.toStdString(), audio);
    rig.server().addFile ("Set/blocked.wav", audio);
    // Where the download's folder should be, a plain file.
    ASSERT_TRUE (rig.downloads().getChildFile ("Blocked").replaceWithText ("not a folder"));
    ASSERT_TRUE (rig.connectWithTree());

    rig.files().queueDownload (longest);
    rig.files().queueDownload (wide);
    rig.files().queueDownload (tooLong);
    rig.files().queueDownloadInto ("Set/blocked.wav", "Blocked");
    rig.files().queueDownload ("after.wav");
    ASSERT_TRUE (rig.waitForIdle());

    EXPECT_EQ (rig.session().getConnectionState(), 2);
    EXPECT_EQ (rig.server().stats().downloadsSent, 5);
    for (const auto& name : { longest, wide, juce::String ("after.wav") })
    {
        SCOPED_TRACE (name.substring (0, 12));
        EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile (name))));
    }
    EXPECT_FALSE (rig.downloads().getChildFile (tooLong).exists());
    EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, file name longer than a local file name can be"), 1);
    EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, download of Set/blocked.wav failed and is skipped"), 1);
    EXPECT_EQ (rig.log->countPrefix ("session - exception"), 0);
    // Only the finished files and the planted one: no temporary file stayed.
    EXPECT_EQ (filesBelow (rig.downloads()).size(), 4);
}

// A folder link inside the download folder is followed only when it stays
// inside: one that leads out writes nothing there.
TEST (FileStoreFaults, AFolderLinkLeadingOutOfTheDownloadFolderIsNotFollowed)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 2000, 6);
    rig.server().addFile ("Bounces/lnkdir/y.wav", audio);
    rig.server().addFile ("Bounces/inner/z.wav", audio);
    const auto outside = rig.folder.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    const auto real = rig.downloads().getChildFile ("real");
    ASSERT_TRUE (real.createDirectory());
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), rig.downloads().getChildFile ("lnkdir").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), rig.downloads().getChildFile ("inner").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (rig.connectWithTree());

    rig.files().queueDownloadInto ("Bounces/lnkdir/y.wav", "lnkdir");
    rig.files().queueDownloadInto ("Bounces/inner/z.wav", "inner");
    ASSERT_TRUE (rig.waitForIdle());

    EXPECT_EQ (rig.session().getConnectionState(), 2);
    EXPECT_TRUE (outside.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
    EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, the download's folder leads outside the download folder"), 1);
    EXPECT_TRUE (sameAudio (audio, readAudioFile (real.getChildFile ("z.wav"))));
}

// A request the server never starts (a missing file, or a start under
// another path) ends after the time-out with a log line; the next download
// goes, and the store is not left busy.
TEST (FileStoreFaults, ARequestTheServerNeverStartsEndsAfterTheTimeOut)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 2000, 7);
    rig.server().addFile ("named.wav", audio);
    rig.server().addFile ("next.wav", audio);
    rig.server().addFile ("other.wav", audio);
    rig.server().setDownloadFaults ("named.wav", Faults { 16384, 0.0, 1.0, "other.wav" });
    ASSERT_TRUE (rig.connectWithTree());
    rig.files().setDownloadTimeoutMs (300);

    rig.files().queueDownload ("named.wav");
    rig.files().queueDownload ("missing.wav");
    rig.files().queueDownload ("next.wav");
    ASSERT_TRUE (rig.waitForIdle());

    EXPECT_TRUE (rig.log->containsPrefix ("ERROR, cfs mgr, the server did not start the download of named.wav within 300 ms"));
    EXPECT_TRUE (rig.log->containsPrefix ("ERROR, cfs mgr, the server did not start the download of missing.wav within 300 ms"));
    EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile ("next.wav"))));
    EXPECT_FALSE (rig.downloads().getChildFile ("other.wav").exists());
    EXPECT_FALSE (rig.files().getNode ("named.wav").hasProperty ("state"));
    EXPECT_FALSE (rig.session().isFileStoreBusy());
    EXPECT_EQ (rig.session().getConnectionState(), 2);
    EXPECT_EQ (rig.server().downloadRequests(), (std::vector<std::string> { "named.wav", "missing.wav", "next.wav" }));
}

// A server that sends the start and half the data of a download, then
// nothing, holds the store only for the download time-out: the download
// ends with its temporary file, a log line and a word to the user, the
// queue goes on, and the store is no longer busy, so controls get through.
TEST (FileStoreFaults, ADownloadThatStopsHalfWayIsGivenUpAndTheQueueGoesOn)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (2, 48000, 16, false, 96000, 9);
    for (const char* name : { "stall.wav", "next.wav", "last.wav" })
        rig.server().addFile (name, audio);
    rig.server().setDownloadFaults ("stall.wav", Faults { 4000, 0.0, 0.5, {}, false, true });
    const auto older = rig.downloads().getChildFile ("stall.wav");
    ASSERT_TRUE (older.replaceWithText ("the user's own take"));
    ASSERT_TRUE (rig.connectWithTree());
    constexpr int timeoutMs = 2000;
    rig.files().setDownloadTimeoutMs (timeoutMs);

    for (const char* name : { "stall.wav", "next.wav", "last.wav" })
        rig.files().queueDownload (name);
    // Half of it is in its temporary file, and the store is busy.
    ASSERT_TRUE (pumpUntil ([&] { return filesBelow (rig.downloads()).size() == 2; }, 10000));
    EXPECT_TRUE (rig.session().isFileStoreBusy());

    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, the download of stall.wav stalled, nothing received for 2000 ms, skipped"), 1);
    EXPECT_TRUE (rig.log->containsPrefix ("audio file receive, ended before its completion"));
    EXPECT_EQ (rig.files().getNotice().text, "Download of \"stall.wav\" stopped: nothing arrived for 2 s");
    EXPECT_EQ (older.loadFileAsString(), "the user's own take");
    EXPECT_EQ (filesBelow (rig.downloads()).joinIntoString (","), "last.wav,next.wav,stall.wav");
    EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile ("next.wav"))));
    EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile ("last.wav"))));
    EXPECT_FALSE (rig.files().getNode ("stall.wav").hasProperty ("state"));
    EXPECT_EQ (rig.server().downloadRequests(), (std::vector<std::string> { "stall.wav", "next.wav", "last.wav" }));

    EXPECT_FALSE (rig.session().isFileStoreBusy());
    rig.session().sendControl (SessionRig::gainUnit, 0, 0.25);
    EXPECT_TRUE (rig.simulator->waitForReceived (Id::SET_CONTROL, 1, 5000));
    EXPECT_EQ (rig.session().getConnectionState(), 2);
}

// Server names in the file store's error lines are quoted like every other
// outside text: line ends, terminal sequences, C1 controls and direction
// overrides cannot split a log line or pose as one, and a backslash cannot
// pose as an escape. Here a request never started, a name too long for a
// local file, and a download whose file cannot be created.
TEST (FileStoreFaults, ServerNamesInTheErrorLinesReachTheLogAsOneCleanLine)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 2000, 9);
    // Controls that a local file name may hold (C1, direction override)...
    const auto marks = juce::String::fromUTF8 ("\xc2\x85\xe2\x80\xae");
    const auto tooLong = juce::String::repeatedString ("x", 250) + marks + ".wav";
    const auto blocked = "Set/b" + marks + ".wav";
    rig.server().addFile (tooLong.toStdString(), audio);
    rig.server().addFile (blocked.toStdString(), audio);
    ASSERT_TRUE (rig.downloads().getChildFile ("Blocked").replaceWithText ("not a folder"));
    ASSERT_TRUE (rig.connectWithTree());
    rig.files().setDownloadTimeoutMs (300);

    // ... and ones it may not: this request reaches the server, which has no such file.
    const auto forged = juce::String::fromUTF8 ("a\\n\r\n[12:00:00] connection lost complete\x1b[2J") + marks + ".wav";
    rig.files().queueDownload (forged);
    rig.files().queueDownload (tooLong);
    rig.files().queueDownloadInto (blocked, "Blocked");
    ASSERT_TRUE (rig.waitForIdle());

    const std::string escapedMarks = "\\x85\\u202E";
    const std::string wanted[] = {
        "ERROR, cfs mgr, the server did not start the download of a\\\\n\\r\\n[12:00:00] connection lost complete\\x1B[2J"
            + escapedMarks + ".wav within 300 ms",
        "ERROR, cfs mgr, file name longer than a local file name can be, download skipped: " + std::string (250, 'x')
            + escapedMarks + ".wav",
        "ERROR, cfs mgr, download of Set/b" + escapedMarks + ".wav failed and is skipped: ",
    };
    for (const auto& line : wanted)
        EXPECT_TRUE (rig.log->containsPrefix (line)) << line;
    for (const auto& line : rig.log->snapshot())
    {
        const auto text = juce::String::fromUTF8 (line.c_str());
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            EXPECT_FALSE (LogText::needsEscape (*p)) << std::hex << int (*p) << " in " << line;
    }
    EXPECT_EQ (rig.session().getConnectionState(), 2);
}

// A status with a NUL inside is read whole (a NUL there is no XML) and,
// like one that is no tree at all, logged; either merges as a store without
// files, and the next good status brings them back.
TEST (FileStoreFaults, AStatusThatCannotBeReadIsLogged)
{
    FileStoreRig rig;
    rig.server().addFile ("a.wav", SimAudio::noise (1, 48000, 16, false, 100, 8));
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.files().getNode ("a.wav").isValid());

    // Cut at its NUL, this would read as a tree of a.wav alone.
    const std::string withNul ("<files><file name=\"a.wav\"/></files>\0<file name=\"b.wav\"/></files>", 64);
    const struct
    {
        std::string status;
        const char* logged;
    } cases[] = {
        { withNul, "ERROR, cfs mgr, file status holds a NUL character and cannot be read (64 bytes)" },
        { "<files><file name=", "ERROR, cfs mgr, file status cannot be read (18 bytes)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        rig.simulator->sendEnvelope (*statusMessage (c.status));
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.files().getNode ("a.wav").isValid(); }, 10000));
        EXPECT_EQ (rig.log->countPrefix (c.logged), 1);
        rig.server().sendStatus();
        ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode ("a.wav").isValid(); }, 10000));
    }
    EXPECT_EQ (rig.session().getConnectionState(), 2);
}
