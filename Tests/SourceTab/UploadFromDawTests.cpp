/*
 * Takes the host's audio through the source tab and the session to a simulated server, and checks
 * what the server received. An AudioDriver plays the host: its beforeBlock hook moves the play
 * head, and the play head's state tells the plug-in when to record and when to finish. Meanwhile
 * the test pumps messages and calls the tab's update by hand, so the status label and the button
 * follow the session. The rig must be opened before its tab is used, and the hook must be set
 * before the driver starts.
 */
#include "SourceRig.h"

using namespace rkw;
using namespace rkw::test;

namespace
{
// The host plays from `from` for `frames` samples and then stops.
void playBetween (SourceRig& rig, AudioDriver& driver, std::int64_t from, std::int64_t frames)
{
    driver.beforeBlock = [&rig, from, frames] (std::int64_t t) {
        rig.playHead.position = t;
        // A block counts as playing by its first sample. From 9600 for 48000 samples, with blocks
        // of 512 counted from 0, the blocks at 9728 to 57344 play: 94 blocks, or 48128 samples.
        rig.playHead.playing = t >= from && t < from + frames;
    };
}

// Runs the tab's 250 ms refresh while pumping, and keeps each status line it showed.
struct StatusWatch
{
    SourceComp& tab;
    juce::StringArray seen;

    bool until (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return pumpUntil (
            [&] {
                // The refresh runs before the condition, so a condition that reads the label sees
                // its current text.
                tab.update (1);
                // A hidden label is kept as a step of its own, so the end of an upload can be seen
                // in the list.
                const auto text = tab.uploadStatusLabel.isVisible() ? tab.uploadStatusLabel.getText() : juce::String ("(hidden)");
                // Repeats in a row are dropped, but a text that comes back later is added again:
                // A, A, B, A is kept as A, B, A.
                if (seen.isEmpty() || seen[seen.size() - 1] != text)
                    seen.add (text);
                return condition();
            },
            timeoutMs);
    }
};
}

// Arm, record while the host plays, deliver after it stops, and idle again
// once the server's tree shows the file.
TEST (UploadFromDaw, ArmsRecordsAndDeliversAgainstTheSimulator)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    StatusWatch watch { tab, {} };
    EXPECT_EQ (tab.uploadFromDawButton.getButtonText(), "Upload From DAW...");

    tab.buttonClicked (&tab.uploadFromDawButton);
    tab.update (1);
    EXPECT_EQ (tab.uploadFromDawButton.getButtonText(), "Cancel");
    EXPECT_TRUE (tab.uploadStatusLabel.isVisible());
    EXPECT_EQ (tab.uploadStatusLabel.getText(), "Start playback to begin...");

    AudioDriver driver (*rig.processor, 2);
    // The host plays from 0.2 s to 1.2 s of a 3 s run, so the run goes on with a stopped host,
    // which is what ends the recording.
    playBetween (rig, driver, 9600, 48000);
    driver.start ({ 512 }, 48000.0, 48000 * 3);
    ASSERT_TRUE (watch.until ([&] { return tab.uploadStatusLabel.getText() == "Stop playback to finish..."; }));
    EXPECT_EQ (tab.uploadFromDawButton.getButtonText(), "Cancel");

    const auto delivered = [&] {
        for (const auto& u : rig.server().uploads())
            if (u.completed && juce::String (u.path).startsWith ("D-"))
                return true;
        return false;
    };
    // Both parts are needed: the server has the whole file, and the session has let go of its
    // name, which it holds until the delivery ends.
    ASSERT_TRUE (watch.until ([&] { return delivered() && rig.session().getLiveUploadName().isEmpty(); }))
        << watch.seen.joinIntoString ("|");
    driver.stop();
    // The result is not checked here; a label that stays visible fails the next expectation.
    watch.until ([&] { return ! tab.uploadStatusLabel.isVisible(); }, 5000);

    EXPECT_FALSE (tab.uploadStatusLabel.isVisible());
    EXPECT_EQ (tab.uploadFromDawButton.getButtonText(), "Upload From DAW...");
    EXPECT_EQ (rig.session().getLiveUpload(), nullptr);
    const auto seen = watch.seen.joinIntoString ("|");
    // Only the first two texts and the last one are fixed. What the label shows during the
    // delivery is left open.
    EXPECT_TRUE (seen.startsWith ("Start playback to begin...|Stop playback to finish...")) << seen;
    EXPECT_TRUE (seen.endsWith ("(hidden)")) << seen;
    for (const auto& u : rig.server().uploads())
        if (juce::String (u.path).startsWith ("D-"))
        {
            EXPECT_TRUE (u.error.empty()) << u.error;
            // Playing starts and stops at block borders, so the length may be off by up to two
            // blocks of 512 frames.
            EXPECT_NEAR ((double) u.audio.frames(), 48000.0, 1024.0);
            // A completed upload must stay on the server, unlike a cancelled one.
            EXPECT_TRUE (rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_DELETE).empty());
        }
}

// "Cancel" while the host plays ends the stream and deletes what the server
// has of it; no delivery is watched afterwards.
TEST (UploadFromDaw, CancelWhileRecordingDeletesThePartialServerFile)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    StatusWatch watch { tab, {} };
    tab.buttonClicked (&tab.uploadFromDawButton);
    // Read before the cancel, because getLiveUpload() is null afterwards.
    const auto name = rig.session().getLiveUpload()->getFileName();

    AudioDriver driver (*rig.processor, 2);
    // The play range ends at sample 484800, past the driver's 480000, so the host does not stop by
    // itself and the cancel meets a running recording.
    playBetween (rig, driver, 4800, 48000 * 10);
    driver.start ({ 512 }, 48000.0, 48000 * 10);
    // Waits for file data at the simulator as well as for the status, so that there is a partial
    // file to delete.
    ASSERT_TRUE (watch.until ([&] {
        return tab.uploadStatusLabel.getText() == "Stop playback to finish..."
            && ! rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_DATA).empty();
    }));
    tab.buttonClicked (&tab.uploadFromDawButton);
    // The driver stops after the click, so the cancel happens while audio blocks are still
    // running.
    driver.stop();
    EXPECT_EQ (rig.session().getLiveUpload(), nullptr);
    EXPECT_TRUE (rig.session().getLiveUploadName().isEmpty());

    // The delete message travels to the simulator on its own time, so it is waited for before its
    // file name is compared.
    ASSERT_TRUE (rig.simulator->waitForReceived (ClientAudio::msg_base::AUDIO_FILE_DELETE, 1, 5000));
    const auto deletes = rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_DELETE);
    EXPECT_EQ (juce::String (deletes.front().envelope->audio_file_delete().file_name()), name);
    tab.update (1);
    EXPECT_FALSE (tab.uploadStatusLabel.isVisible());
    EXPECT_EQ (tab.uploadFromDawButton.getButtonText(), "Upload From DAW...");
}

// A file loaded in a channel plays at the rack while the host plays: the
// simulator writes it into that channel's rack input.
TEST (UploadFromDaw, ALoadedFilePlaysAtTheRackWhileTheHostPlays)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    rig.tab->loadFileToChannel (0, SourceRig::keys);
    // The tab counts channels from 0, and channel 0 is read back here as config 1. Only the part
    // before the first comma is compared.
    ASSERT_EQ (joined (rig.config (1)).upToFirstOccurrenceOf (",", false, false), "1/Songs/keys.wav");

    AudioDriver driver (*rig.processor, 2);
    playBetween (rig, driver, 0, 48000 * 10);
    driver.start ({ 512 }, 48000.0, 48000 * 10);
    // 4800 frames are 0.1 s at 48000 Hz, enough to show that the file keeps running and was not
    // just started.
    EXPECT_TRUE (pumpUntil (
        [&] { return rig.simulator->channels().isPlaying() && rig.simulator->channels().renderedFileFrames() > 4800; }, 10000))
        << "playing " << rig.simulator->channels().isPlaying() << ", frames " << rig.simulator->channels().renderedFileFrames();
    driver.stop();
}

// A finished live upload keeps the stream off only while its delivery can
// still end: a server that never lists the file (time-out), a connection
// lost on the way, or the tab closed, each end it, and the host's audio
// streams again without the user pressing anything.
TEST (UploadFromDaw, AnUnendedDeliveryStopsTheStreamOnlyForAWhile)
{
    using Id = ClientAudio::msg_base;
    enum class End { timeOut, connectionLost, tabClosed };
    const struct
    {
        const char* what;
        End end;
        const char* logged;
    } cases[] = {
        { "the server never lists the file", End::timeOut, "the server did not list it within 400 ms" },
        { "the connection is lost during the delivery", End::connectionLost, "(connection lost)" },
        { "the tab is closed", End::tabClosed, "(editor closed)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto options = withFileStore();
        // Ten minutes in the other two cases is far beyond the test's own waits, so there the
        // time-out cannot end the delivery in place of the event under test.
        options.liveUploadDeliveryMs = c.end == End::timeOut ? 400 : 600000;
        SourceRig rig (false, std::move (options));
        // The server takes the upload and never shows it.
        rig.server().setShowUploading (false);
        rig.server().setKeepUploads (false);
        ASSERT_TRUE (rig.open());
        auto& tab = *rig.tab;
        tab.buttonClicked (&tab.uploadFromDawButton);

        // Written by the test while the driver's hook reads it, hence atomic. It is declared
        // before the driver so that it outlives it.
        std::atomic<bool> hostPlays { true };
        AudioDriver driver (*rig.processor, 2);
        driver.beforeBlock = [&rig, &hostPlays] (std::int64_t t) {
            rig.playHead.position = t;
            rig.playHead.playing = hostPlays.load();
        };
        driver.start ({ 512 }, 48000.0, 48000 * 30);
        ASSERT_TRUE (pumpUntil ([&] {
            tab.update (1);
            return rig.simulator->recordedMessages (Id::AUDIO_FILE_DATA).size() > 4;
        }, 10000));
        hostPlays = false;
        // Catches the state between two events: the server has completed the upload, but the
        // session still holds its name because the file was not listed.
        ASSERT_TRUE (pumpUntil ([&] {
            tab.update (1);
            for (const auto& u : rig.server().uploads())
                if (u.completed)
                    return rig.session().getLiveUploadName().isNotEmpty();
            return false;
        }, 10000));
        EXPECT_TRUE (rig.session().isFileStoreBusy());

        if (c.end == End::connectionLost)
        {
            rig.simulator->closeConnection();
            // The session must have noticed the loss before it connects again, or the new
            // connection could be mistaken for the old one.
            ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0; }, 5000));
            ASSERT_TRUE (rig.connect());
        }
        if (c.end == End::tabClosed)
            rig.tab.reset();

        // In the tab-closed case there is no tab left to refresh, and the session has to end the
        // delivery without one.
        ASSERT_TRUE (pumpUntil ([&] {
            if (rig.tab != nullptr)
                rig.tab->update (1);
            return ! rig.session().isFileStoreBusy();
        }, 10000));
        EXPECT_TRUE (rig.session().getLiveUploadName().isEmpty());
        // The log line tells the three ends apart; the file store becoming free would look the
        // same in each.
        EXPECT_TRUE (rig.log->contains (c.logged)) << rig.log->text();

        // The host plays again and its audio reaches the rack.
        const auto before = rig.simulator->recordedMessages (Id::AUDIO).size();
        hostPlays = true;
        EXPECT_TRUE (pumpUntil ([&] { return rig.simulator->recordedMessages (Id::AUDIO).size() > before + 20; }, 20000));
        driver.stop();
        if (rig.tab != nullptr)
        {
            rig.tab->update (1);
            EXPECT_FALSE (rig.tab->uploadStatusLabel.isVisible());
        }
    }
}
