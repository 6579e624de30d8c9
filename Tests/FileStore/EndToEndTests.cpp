#include "FileStoreRig.h"
#include "FileStoreTest.h"

#include <gtest/gtest.h>

using namespace rkw;
using namespace rkw::test;

namespace
{
using sim::SimAudio;
using Faults = sim::SimFileStore::DownloadFaults;

// A WAV file of samples narrower than their container (12 bits in 16, 20 in
// 24), written by hand: JUCE's writer makes none. Either as
// WAVE_FORMAT_EXTENSIBLE, which names the valid bits beside the container,
// or as plain PCM whose bits per sample is the narrow depth and whose block
// is whole bytes, as older recorders write them. Samples sit in the top
// bits, the rest zero. containerSamples are the values as whole containers.
void writeNarrowWav (const juce::File& file, int channels, int validBits, int containerBits, bool extensible,
                     const std::vector<std::int32_t>& containerSamples)
{
    juce::MemoryOutputStream out;
    const int bytes = containerBits / 8;
    const auto dataBytes = (int) containerSamples.size() * bytes;
    const int fmtBytes = extensible ? 40 : 16;
    out.write ("RIFF", 4);
    out.writeInt (4 + 8 + fmtBytes + 8 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (fmtBytes);
    out.writeShort ((short) (extensible ? 0xfffe : 1));
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * bytes);
    out.writeShort ((short) (channels * bytes));
    out.writeShort ((short) (extensible ? containerBits : validBits));
    if (extensible)
    {
        out.writeShort (22);
        out.writeShort ((short) validBits);
        out.writeInt (channels == 2 ? 3 : 4);
        // The PCM sub-format's GUID.
        const unsigned char pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, 16);
    }
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (const auto v : containerSamples)
        for (int b = 0; b < bytes; ++b)
            out.writeByte ((char) ((v >> (8 * b)) & 0xff));
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}
}

TEST (FileStoreEndToEnd, DownloadsOneAtATimeBitExact)
{
    FileStoreRig rig;
    const struct
    {
        const char* path;
        const char* local;
        SimAudio audio;
    } files[] = {
        { "Bounces/one.wav", "one.wav", SimAudio::noise (2, 48000, 24, false, 30000, 1) },
        { "two.wav", "two.wav", SimAudio::noise (1, 44100, 16, false, 20000, 2) },
        { "Deep/Folder/three.wav", "three.wav", SimAudio::noise (2, 96000, 32, true, 25000, 3) },
    };
    for (const auto& f : files)
        rig.server().addFile (f.path, f.audio);
    // Small, slow pieces: a request for the next file while one is still
    // arriving would show.
    rig.server().setDownloadFaults ("", Faults { 4000, 1.0, 1.0, {} });
    ASSERT_TRUE (rig.connectWithTree());

    for (const auto& f : files)
        rig.files().queueDownload (f.path);
    ASSERT_TRUE (rig.waitForIdle());

    EXPECT_EQ (rig.server().downloadRequests(), (std::vector<std::string> { files[0].path, files[1].path, files[2].path }));
    EXPECT_EQ (rig.server().stats().downloadsSent, 3);
    EXPECT_EQ (rig.server().stats().requestsWhileSending, 0);
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.path);
        EXPECT_TRUE (sameAudio (f.audio, readAudioFile (rig.downloads().getChildFile (f.local))));
        EXPECT_FALSE (rig.files().getNode (f.path).hasProperty ("state"));
    }
    EXPECT_EQ (filesBelow (rig.folder).joinIntoString (","), "dl/one.wav,dl/three.wav,dl/two.wav");
}

TEST (FileStoreEndToEnd, AnUploadEndsPendingOnceTheServerShowsIt)
{
    FileStoreRig rig;
    rig.server().addFolder ("Uploads");
    ASSERT_TRUE (rig.connectWithTree());

    const SampleFormat format { 2, 24, false };
    const auto source = makeInterleaved (format, 50000, 11);
    const auto local = rig.folder.getChildFile ("source.wav");
    writeAudioFile (local, format, 48000.0, source);

    rig.files().queueUpload (local, "Uploads/source.wav");
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.files().hasPendingUploads(); }, 20000));

    const auto uploads = rig.server().uploads();
    ASSERT_EQ (uploads.size(), 1u);
    EXPECT_TRUE (uploads[0].completed);
    EXPECT_EQ (uploads[0].error, "");
    EXPECT_EQ (uploads[0].path, "Uploads/source.wav");
    EXPECT_TRUE (uploads[0].audio.interleaved == source);
    EXPECT_FALSE (rig.files().getNode ("Uploads/source.wav").hasProperty ("state"));
}

// Confirmation by the server's clock ("created_at" no earlier than the
// request) or by the server showing the upload as uploading and then no
// longer: with the server's clock behind, the second sign alone confirms.
TEST (FileStoreEndToEnd, UploadConfirmationAndTheServersClock)
{
    const struct
    {
        const char* what;
        std::int64_t offsetMs;
        bool showUploading;
        bool confirmed;
    } cases[] = {
        { "clocks agree, no uploading state", 0, false, true },
        { "server clock behind, uploading state shown", -60000, true, true },
        // Neither sign: the upload stays pending until the connection ends.
        { "server clock behind, no uploading state", -60000, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FileStoreRig rig;
        rig.server().setClockOffsetMs (c.offsetMs);
        rig.server().setShowUploading (c.showUploading);
        ASSERT_TRUE (rig.connectWithTree());

        const SampleFormat format { 1, 16, false };
        const auto local = rig.folder.getChildFile ("up.wav");
        writeAudioFile (local, format, 48000.0, makeInterleaved (format, 5000, 12));
        rig.files().queueUpload (local, "up.wav");
        ASSERT_TRUE (pumpUntil ([&] { return rig.server().hasEntry ("up.wav") && rig.server().uploads().size() == 1
                                             && rig.server().uploads()[0].completed; }, 20000));
        // A marker sent after the server's last status: once the client
        // shows it, it has merged everything before it.
        rig.server().sendProperty ("up.wav", "marker", "1");
        ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode ("up.wav").getProperty ("marker").toString() == "1"; }, 10000));
        EXPECT_EQ (rig.files().hasPendingUploads(), ! c.confirmed);
    }
}

TEST (FileStoreEndToEnd, ATruncatedDownloadKeepsTheOlderFile)
{
    FileStoreRig rig;
    rig.server().addFile ("keep.wav", SimAudio::noise (2, 48000, 16, false, 40000, 4));
    rig.server().setDownloadFaults ("keep.wav", Faults { 3000, 0.0, 0.5, {} });
    const auto older = rig.downloads().getChildFile ("keep.wav");
    ASSERT_TRUE (older.replaceWithText ("the user's own take"));
    ASSERT_TRUE (rig.connectWithTree());

    rig.files().queueDownload ("keep.wav");
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (rig.server().stats().downloadsSent, 1);
    EXPECT_EQ (older.loadFileAsString(), "the user's own take");
    EXPECT_EQ (filesBelow (rig.folder).joinIntoString (","), "dl/keep.wav");
}

TEST (FileStoreEndToEnd, HostileNamesWriteNothingOutsideTheDownloadFolder)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 2000, 5);
    for (const char* path : { "..", "a/../../x.aif", "/etc/x.wav", "Set/..", "no-extension" })
        rig.server().addFile (path, audio);
    rig.server().addFile ("named.wav", audio);
    rig.server().setDownloadFaults ("named.wav", Faults { 16384, 0.0, 1.0, "../../escape.wav" });
    ASSERT_TRUE (rig.connectWithTree());

    for (const char* path : { "..", "a/../../x.aif", "/etc/x.wav", "Set/..", "no-extension" })
        rig.files().queueDownload (path);
    rig.files().queueFolderDownload ("a/..");   // a folder named ".."
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (rig.server().stats().downloadsSent, 5);
    // A name no audio file can have was skipped without ending the connection.
    EXPECT_EQ (rig.session().getConnectionState(), 2);

    // A start command that names another file than the one requested.
    rig.files().queueDownload ("named.wav");
    ASSERT_TRUE (rig.server().waitFor ([&] { return rig.server().stats().downloadsSent == 6; }, 10000));
    EXPECT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("ERROR, cfs mgr, start of a download not requested"); }, 5000));

    // The two whose last element is a plain name land in the download folder
    // itself; the store may still be writing the last of them.
    EXPECT_TRUE (pumpUntil ([&] {
        return filesBelow (rig.folder).joinIntoString (",") == "dl/x.aif,dl/x.wav"
               && rig.log->countPrefix ("ERROR, cfs mgr, unsafe file name from the server") == 2;
    }, 5000)) << filesBelow (rig.folder).joinIntoString (",");
    EXPECT_FALSE (rig.folder.getParentDirectory().getChildFile ("escape.wav").exists());
    EXPECT_EQ (rig.log->countPrefix ("ERROR, cfs mgr, unsafe file name from the server"), 2);
}

TEST (FileStoreEndToEnd, TreeRequestsComeBackInTheServersStatus)
{
    FileStoreRig rig;
    const auto audio = SimAudio::noise (1, 48000, 16, false, 100, 6);
    rig.server().addFile ("a.wav", audio);
    rig.server().addFile ("Folder/b.wav", audio);
    ASSERT_TRUE (rig.connectWithTree());
    const auto root = rig.files().getTree();
    const auto folderNode = rig.files().getNode ("Folder");

    rig.files().renameEntity ("a.wav", "renamed.wav");
    rig.files().moveEntity ("renamed.wav", "Folder");
    rig.files().newFolder ("", "New");
    rig.files().duplicateEntity ("Folder/b.wav");
    rig.files().deleteEntity ("Folder/b.wav");
    ASSERT_TRUE (pumpUntil ([&] {
        return rig.server().hasEntry ("Folder/renamed.wav") && rig.server().hasEntry ("New")
            && rig.server().hasEntry ("Folder/b copy.wav") && ! rig.server().hasEntry ("Folder/b.wav")
            && rig.files().getNode ("Folder/b copy.wav").isValid();
    }, 10000));
    // The client may still be behind the server's last status (the one after
    // the delete); a marker sent after it shows when everything is merged.
    rig.server().sendProperty ("Folder", "marker", "1");
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode ("Folder").getProperty ("marker").toString() == "1"; }, 10000));
    // The server's tree was merged into the same nodes.
    EXPECT_EQ (rig.files().getTree(), root);
    EXPECT_EQ (rig.files().getNode ("Folder"), folderNode);
    EXPECT_TRUE (rig.files().getNode ("Folder/renamed.wav").isValid());
    EXPECT_FALSE (rig.files().getNode ("Folder/b.wav").isValid());
}

TEST (FileStoreEndToEnd, ABounceShowsWhileRenderingAndIsDownloadedAfter)
{
    FileStoreRig rig;
    const auto result = SimAudio::noise (2, 48000, 24, false, 9600, 8);
    rig.server().setBounce (result, 3, 30.0);
    ASSERT_TRUE (rig.connectWithTree());
    EXPECT_FALSE (rig.files().isBouncing());

    rig.session().sendStartBounce (48000, 24, 2, 0, 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().isBouncing(); }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBounceCompleteCount() == 1; }, 10000));
    EXPECT_TRUE (pumpUntil ([&] { return ! rig.files().isBouncing(); }, 5000));

    rig.files().queueDownloadInto ("Bounces/Bounce-1.wav", "Bounces");
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_TRUE (sameAudio (result, readAudioFile (rig.downloads().getChildFile ("Bounces/Bounce-1.wav"))));
}

// Files whose samples are narrower than their container reach the server
// with every sample as it is in the file, in their container's depth.
TEST (FileStoreEndToEnd, UploadsOfTwelveAndTwentyBitFilesCarryTheSamplesExactly)
{
    const struct
    {
        const char* what;
        int channels, validBits, containerBits;
        bool extensible;
    } cases[] = {
        { "12 bits in 16, extensible", 2, 12, 16, true },
        { "20 bits in 24, extensible", 2, 20, 24, true },
        { "12 bits, plain PCM", 1, 12, 16, false },
        { "20 bits, plain PCM", 2, 20, 24, false },
    };
    FileStoreRig rig;
    ASSERT_TRUE (rig.connectWithTree());
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Noise over the whole narrow range, its extremes included.
        std::vector<std::int32_t> samples;
        const int frames = 20000;
        std::uint32_t x = 12345u + (std::uint32_t) n;
        const auto top = (1 << (c.validBits - 1)) - 1;
        for (int i = 0; i < frames * c.channels; ++i)
        {
            x = x * 1664525u + 1013904223u;
            auto v = (std::int32_t) (x >> 8) % (top + 1);
            if (i % 97 == 0)
                v = (i / 97) % 2 == 0 ? top : -top - 1;
            samples.push_back (v * (1 << (c.containerBits - c.validBits)));
        }
        const auto local = rig.folder.getChildFile ("narrow" + juce::String (n) + ".wav");
        writeNarrowWav (local, c.channels, c.validBits, c.containerBits, c.extensible, samples);
        const auto path = "narrow" + std::to_string (n) + ".wav";
        rig.files().queueUpload (local, path);
        ++n;
        ASSERT_TRUE (pumpUntil ([&] { return rig.server().uploads().size() == (size_t) n && rig.server().uploads().back().completed
                                             && ! rig.files().hasPendingUploads(); }, 20000));
        const auto upload = rig.server().uploads().back();
        EXPECT_EQ (upload.path, path);
        EXPECT_EQ (upload.error, "");
        EXPECT_EQ (upload.audio.numChannels, c.channels);
        EXPECT_EQ (upload.audio.bitsPerSample, c.containerBits);
        EXPECT_FALSE (upload.audio.isFloat);
        EXPECT_EQ (upload.audio.frames(), frames);
        EXPECT_TRUE (upload.audio.interleaved == samples);
    }
}
