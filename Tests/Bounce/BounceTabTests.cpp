// The BOUNCE tab on a session with its real file store, connected to the rack
// simulator: starting and cancelling bounces, the automatic download of the
// results, the checks before a start and the result list.
#include "BounceComp.h"
#include "FileStoreRig.h"
#include "MainEditor.h"
#include "MessagePump.h"
#include "OverlayDialog.h"
#include "SourceComp.h"
#include "TestPictures.h"
#include "XErrors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rkw::test
{
namespace
{
using sim::SimAudio;
using Id = ClientAudio::msg_base;

// Serves as the session's own e-mail setting and as the holder of one reservation in the warning
// test, so that reservation counts as the user's own.
constexpr const char* userEmail = "me@example.com";

// The session and its file store against the simulator, with the tab on it.
// Downloads go to the folder "dl" of a temporary folder.
struct BounceRig : TempFolder, SessionRig
{
    // TempFolder is the first base, so its folder exists by the time the arguments for SessionRig
    // name "dl" inside it; swapping the two bases would read a folder not yet constructed. The
    // optional change is handed on to SessionRig to adjust the simulator's scenario.
    explicit BounceRig (const std::function<void (sim::Scenario&)>& change = {})
        : SessionRig (48000.0,
                      { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" }, { "email", userEmail }, { "showWizard", "no" },
                        { "recorderWavDir", TempFolder::folder.getChildFile ("dl").getFullPathName() } },
                      change, withFileStore())
    {
        // Made in the body because the tab needs a session, which SessionRig has finished building
        // by then. The bounds are fixed because one test checks the rename editor's exact position
        // and others paint an image of the tab's size.
        tab = std::make_unique<BounceComp> (session());
        tab->setBounds (0, 0, 1330, 800);
    }

    // Runs before the base destructors, so the session and the temporary folder still exist while
    // the dialogs and the tab are taken down.
    ~BounceRig()
    {
        // Dialogs over the tab go with it.
        for (auto* dialog : openOverlayDialogs())
            dialog->dismiss();
        // Destroyed by hand, not left to the member's own destruction, so that the messages pumped
        // next find no tab and can still reach the session.
        tab.reset();
        pumpPosted (failAfterMs);
    }

    // The cast is to a reference, so a session holding another kind of file store throws
    // std::bad_cast here at once. The constructor passes withFileStore() for this reason.
    CFSMgr& files() { return dynamic_cast<CFSMgr&> (session().getFileStore()); }
    sim::SimFileStore& server() { return simulator->fileStore(); }
    juce::File downloads() const { return folder.getChildFile ("dl"); }

    // Connects, then waits until the client's mirror of the server tree has arrived, since the
    // tests look files up in it by path. Tests add their first server files before calling it.
    // False if either step fails or times out.
    bool connectWithTree()
    {
        return connect() && pumpUntil ([&] { return files().getTree().isValid(); }, failAfterMs);
    }

    // The server holds a take whose bounces wait for completeBounce().
    void serveHeldTake()
    {
        // 4800 frames at 48 kHz, which is 100 ms of stereo audio: enough to be a valid source and
        // quick to transfer.
        server().addFile ("Takes/Vocals.wav", SimAudio::noise (2, 48000, 24, false, 4800, 3));
        // Without the hold a bounce could finish before a test has looked at the running state.
        server().setBounceHeld (true);
    }

    // Connected with the held take loaded on channel 1 and offered as the source.
    bool connectWithHeldTakeLoaded()
    {
        // Served before the connection is made, so that the tree the client waits for can already
        // include the take when its path is loaded into a channel.
        serveHeldTake();
        if (! connectWithTree())
            return false;
        load ({ "Takes/Vocals.wav" });
        // Loading changes just the session's channel names. The tab picks them up in its refresh,
        // so the wait has to tick it.
        return tickUntil ([&] { return tab->getSourceFiles().size() == 1; });
    }

    // Presses Bounce and waits for the tab to show the bounce running.
    bool start()
    {
        // If a check refuses the start, or a dialog opens instead, the running state does not
        // appear and this returns false after the timeout.
        press();
        return tickUntil ([&] { return showsRunning(); });
    }

    // Runs the tab's refresh between the messages until the condition holds.
    bool tickUntil (const std::function<bool()>& condition, int timeoutMs = failAfterMs)
    {
        // The refresh sits inside the polled condition, so every evaluation sees the tab as it is
        // just after an update. No timer has to fire for the tab to make progress.
        return pumpUntil (
            [&] {
                tab->update();
                return condition();
            },
            timeoutMs);
    }

    // The given number of refreshes, with the messages between them.
    void ticks (int n)
    {
        // The count goes up after each refresh, so ticks (8) lets the wait end on the eighth.
        // Tests use it to give the tab time for something that should not happen.
        int done = 0;
        tickUntil ([&] { return ++done >= n; });
    }

    // Channels 1, 2, ... hold these server files.
    void load (const juce::StringArray& paths)
    {
        // Padded with empty names to 16 channels, so a shorter list also clears the channels an
        // earlier call had filled. load ({}) therefore unloads everything.
        juce::StringArray channels = paths;
        while (channels.size() < 16)
            channels.add ({});
        session().setChannelFileNames (channels);
    }

    // Calls the button's handler directly, so its effects up to the first asynchronous step are
    // there on return. The same button starts a bounce and cancels a running one, depending on the
    // tab's state.
    void press() { tab->buttonClicked (&tab->getBounceButton()); }

    // Label and progress text must agree, so a half-updated tab counts as neither running nor
    // idle. As downloads use the same progress text, showsIdle() is also false while one is shown.
    bool showsRunning() { return tab->getBounceButton().getButtonText() == "Cancel" && tab->getProgressText() == "Bouncing..."; }
    bool showsIdle() { return tab->getBounceButton().getButtonText() == "Bounce" && tab->getProgressText().isEmpty(); }

    // Counts requests for exactly this server path, so a file fetched twice gives 2. That is how
    // the tests detect a repeated download.
    int requestsOf (const std::string& path)
    {
        // Kept in one local so that begin and end belong to the same list, while the simulator
        // works on its own thread.
        const auto all = server().downloadRequests();
        return (int) std::count (all.begin(), all.end(), path);
    }

    // Every file below the temporary folder, relative to it.
    juce::StringArray filesWritten() const
    {
        // Searches the whole temporary folder and not just "dl", so a file written beside the
        // download folder, or a leftover partial file, shows up in the comparison. Empty folders
        // do not appear.
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (f.getRelativePathFrom (folder));
        return names;
    }

    // The tab as it shows, on the editor's dark background.
    juce::Image picture (const juce::String& name)
    {
        // Starts fully transparent and is painted off screen, so no window is needed. The inner
        // block ends the Graphics before the image is written out.
        juce::Image image (juce::Image::ARGB, tab->getWidth(), tab->getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff1d2127));
            tab->paintEntireComponent (g, true);
        }
        // The picture is for looking at. The tests that call this make no check on its pixels.
        writePicture (image, juce::File (RKW_TEST_PICTURES), name);
        return image;
    }

    // Held by pointer so the destructor can end the tab ahead of the rest of the rig.
    std::unique_ptr<BounceComp> tab;
};

// The dialog opened last, or nullptr when none is open. A dismissed dialog can stay in the list
// until messages have been pumped, so tests wait for an empty list before they ask for the next
// one.
OverlayDialog* openDialog()
{
    const auto& dialogs = openOverlayDialogs();
    return dialogs.empty() ? nullptr : dialogs.back();
}

// Presses the button with this label through the dialog's own handler. With no such button nothing
// happens, and the test fails at its next wait or check.
void answer (OverlayDialog& dialog, const juce::String& label)
{
    for (const auto& button : dialog.getButtons())
        if (button->getButtonText() == label)
            dialog.buttonClicked (button.get());
}

// Counts what the simulator has received over the whole test, including earlier connections. A
// zero says that nothing has arrived so far, so it means most after a later event has been waited
// for.
int countMessages (BounceRig& rig, int id)
{
    return (int) rig.simulator->recordedMessages (id).size();
}
}

// Follows one bounce from start to preview: locked options while it runs, no download before
// completion, exactly one afterwards, then the waveform of the selected result.
TEST (BounceTab, ABounceOfALoadedFileShowsWhileRunningAndIsDownloadedOnceIntoItsSubFolder)
{
    BounceRig rig;
    // Kept in a local so the downloaded file can be compared with the very audio the simulator was
    // given as the result.
    const auto result = SimAudio::noise (2, 48000, 24, false, 9600, 8);
    rig.server().setBounce (result, 3, 20.0);
    rig.server().setBounceFolder ("Mixes");
    ASSERT_TRUE (rig.connectWithHeldTakeLoaded());
    EXPECT_EQ (rig.tab->getSourceBox().getText(), BounceComp::loadedFilesItem);

    ASSERT_TRUE (rig.start());
    EXPECT_TRUE (rig.files().isBouncing());
    EXPECT_FALSE (rig.tab->getExtensionBox().isEnabled());
    EXPECT_FALSE (rig.tab->getSourceBox().isEnabled());
    // Its progress reports arrive while it runs; nothing is downloaded yet.
    ASSERT_TRUE (rig.tickUntil ([&] {
        // Until the node exists, the lookup gives an invalid tree whose property reads as 0.0, so
        // the condition just stays false. The held bounce reports progress but does not complete,
        // so passing 0.7 cannot race with its end.
        return (double) rig.files().getNode ("Bounces/Mixes/Bounce-1.wav").getProperty ("progress") >= 0.7;
    }));
    EXPECT_TRUE (rig.server().downloadRequests().empty());
    rig.picture ("bounce-running");

    rig.server().completeBounce();
    // The leading "Bounces" is dropped and the rest of the server path is kept:
    // "Bounces/Mixes/Bounce-1.wav" becomes "Mixes/Bounce-1.wav" under the download folder.
    const auto local = rig.downloads().getChildFile ("Mixes/Bounce-1.wav");
    // The file may exist while it is still being written, so the wait also needs the download
    // queue to be empty before the audio is read.
    ASSERT_TRUE (rig.tickUntil ([&] { return local.existsAsFile() && ! rig.files().hasPendingDownloads(); }));
    // Eight more refreshes give the tab the chance to request the same result again. If it did,
    // the second wait lets that download finish and the count below would be 2.
    rig.ticks (8);
    ASSERT_TRUE (rig.tickUntil ([&] { return ! rig.files().hasPendingDownloads(); }));

    EXPECT_EQ (rig.requestsOf ("Bounces/Mixes/Bounce-1.wav"), 1);
    EXPECT_TRUE (sameAudio (result, readAudioFile (local)));
    // The exact list also rules out a temporary file left behind and a second copy directly under
    // "dl".
    EXPECT_EQ (rig.filesWritten(), juce::StringArray ("dl/Mixes/Bounce-1.wav"));
    EXPECT_TRUE (rig.showsIdle());
    EXPECT_TRUE (rig.tab->getExtensionBox().isEnabled());

    // The result previews from its peaks once selected.
    rig.server().sendPeaks ("Bounces/Mixes/Bounce-1.wav", 470);
    // Peaks arrive as a message of their own. Two channels in the store show that they are there
    // before the row is selected.
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getPeaks ("Bounces/Mixes/Bounce-1.wav").getNumChannels() == 2; },
                            failAfterMs));
    const auto& entries = rig.tab->getBounceEntries();
    // Looked up by path because the sub-folder has a row of its own in the list, so the file's row
    // number is not simply 0.
    const auto row = std::find_if (entries.begin(), entries.end(),
                                   [] (const BounceEntry& e) { return e.path == "Bounces/Mixes/Bounce-1.wav"; });
    // The row index is the distance from the first entry, which means something only if the entry
    // was found.
    ASSERT_NE (row, entries.end());
    rig.tab->getBounceList().selectRow ((int) (row - entries.begin()));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getWaveform().hasPeaks(); }));
    rig.picture ("bounce-done");
}

// Presses the same button twice and checks that the second press is sent as a cancel, not as
// another start.
TEST (BounceTab, CancelStopsTheBounceAndNothingIsDownloaded)
{
    BounceRig rig;
    ASSERT_TRUE (rig.connectWithHeldTakeLoaded());

    ASSERT_TRUE (rig.start());
    rig.press();
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.showsIdle(); }));

    EXPECT_EQ (countMessages (rig, Id::CANCEL_BOUNCE), 1);
    EXPECT_EQ (countMessages (rig, Id::START_BOUNCE), 1);
    // The cancelled bounce leaves no entry on the server, so the result list ends up empty as
    // well.
    EXPECT_FALSE (rig.server().hasEntry ("Bounces/Bounce-1.wav"));
    EXPECT_FALSE (rig.files().isBouncing());
    EXPECT_TRUE (rig.tab->getBounceEntries().empty());
    // The automatic download goes by completed bounces. A cancelled one must not raise this count,
    // or the tab would go looking for results.
    EXPECT_EQ (rig.session().getBounceCompleteCount(), 0);
    EXPECT_TRUE (rig.server().downloadRequests().empty());
}

// Runs one bounce with a result named ".." and then five with folder names that mean something to
// a file system. Each must complete normally in the tab, be logged as refused and leave the disk
// untouched.
TEST (BounceTab, HostileResultPathsWriteNothingOutsideTheDownloadFolder)
{
    BounceRig rig;
    rig.server().setBounce (SimAudio::noise (2, 48000, 24, false, 4800, 5), 1, 10.0);
    ASSERT_TRUE (rig.connectWithHeldTakeLoaded());

    // A result whose own name would climb out, next to a plain one.
    ASSERT_TRUE (rig.start());
    // Added after the start and dated now, so by its time it belongs to this bounce. Its name is
    // then the one thing that can keep it from being downloaded.
    rig.server().addFile ("Bounces/..", SimAudio::noise (2, 48000, 24, false, 480, 6),
                          juce::Time::currentTimeMillis());
    rig.server().completeBounce();
    const int bounces = 1;
    ASSERT_TRUE (rig.tickUntil ([&] {
        // Completion, the idle display and the log entry can come in different refreshes, so all
        // three are waited for together.
        return rig.session().getBounceCompleteCount() == bounces && rig.showsIdle()
            && rig.log->countPrefix ("ERROR, bounce, unsafe result name from the server") >= 1;
    }));
    // The ordinary result must still arrive: one refused name does not stop the download of its
    // neighbour.
    const auto plain = rig.downloads().getChildFile ("Bounce-" + juce::String (bounces) + ".wav");
    ASSERT_TRUE (rig.tickUntil ([&] { return plain.existsAsFile() && ! rig.files().hasPendingDownloads(); }));

    // Then results in sub-folders whose names would lead elsewhere; the
    // file ".." goes first, as the folder ".." will take its name.
    rig.files().deleteEntity ("Bounces/..");
    // The deletion is sent from the client and takes effect on the server later. Going on earlier
    // could leave a file and a folder of the same path on the server.
    ASSERT_TRUE (rig.server().waitFor ([&] { return ! rig.server().hasEntry ("Bounces/.."); }, failAfterMs));
    int completed = bounces;
    // The parent folder, the folder itself, the home shorthand, and two names with backslashes,
    // which are path separators on Windows but ordinary characters on other systems.
    for (const auto* folderName : { "..", ".", "~", "..\\..", "a\\b" })
    {
        SCOPED_TRACE (folderName);
        rig.server().setBounceFolder (folderName);
        ASSERT_TRUE (rig.start());
        rig.server().completeBounce();
        ++completed;
        // Each pass waits for its own completion, so the next start finds an idle tab and sends a
        // start, not a cancel.
        ASSERT_TRUE (rig.tickUntil ([&] { return rig.session().getBounceCompleteCount() == completed && rig.showsIdle(); }));
        ASSERT_TRUE (rig.tickUntil ([&] {
            // One refusal at least per pass so far: after the third folder name completed is 4,
            // and 4 - 1 = 3 lines are needed. More are allowed, as a refusal may be logged again.
            return rig.log->countPrefix ("ERROR, bounce, unsafe result folder from the server") >= completed - bounces;
        }));
    }

    // The first result, made less than a second before each later start,
    // counts as each later bounce's too and downloads again into its own
    // file: the folder is looked at once the last of those has arrived.
    ASSERT_TRUE (rig.tickUntil ([&] { return ! rig.files().hasPendingDownloads(); }));
    // Checks the requests as well as the disk: a refused result is not even asked for, so no data
    // of it is received and then thrown away.
    for (const auto& request : rig.server().downloadRequests())
        EXPECT_EQ (request, "Bounces/Bounce-1.wav");
    // Only the plain result of the first bounce arrived.
    EXPECT_EQ (rig.filesWritten(), juce::StringArray ("dl/Bounce-1.wav"));
    // The one directory is "dl". A second one would mean that a folder name from the server had
    // been created next to it.
    EXPECT_EQ (rig.folder.findChildFiles (juce::File::findDirectories, false, "*").size(), 1);
}

// Pins down the two conditions for an automatic download: the completion message must have come,
// and the result's server-side creation time must fit the locally taken start time.
TEST (BounceTab, ResultsWaitForTheCompletionAndAServerClockBehindOursStallsTheAutomaticDownload)
{
    BounceRig rig;
    ASSERT_TRUE (rig.connectWithHeldTakeLoaded());

    // A result that shows before COMPLETE_BOUNCE is not taken yet.
    ASSERT_TRUE (rig.start());
    // Dated now, so its time alone would qualify it. The missing completion is what holds it back.
    rig.server().addFile ("Bounces/Early.wav", SimAudio::noise (2, 48000, 24, false, 480, 6),
                          juce::Time::currentTimeMillis());
    rig.server().sendStatus();
    // The entry has to be in the client's mirror before the four refreshes, otherwise the absence
    // of a request would prove nothing.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.files().getNode ("Bounces/Early.wav").isValid(); }));
    rig.ticks (4);
    EXPECT_TRUE (rig.server().downloadRequests().empty());
    rig.server().completeBounce();
    // Completion releases both results, the early one and the bounce's own, and each is requested
    // once.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.requestsOf ("Bounces/Early.wav") == 1 && rig.requestsOf ("Bounces/Bounce-1.wav") == 1; }));
    ASSERT_TRUE (rig.tickUntil ([&] { return ! rig.files().hasPendingDownloads(); }));

    // The server's clock five seconds behind: its results look older than the start.
    rig.server().setClockOffsetMs (-5000);
    ASSERT_TRUE (rig.start());
    rig.server().completeBounce();
    // The second bounce itself completes and shows as idle. The clock difference affects the
    // choice of downloads, not the running state.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.session().getBounceCompleteCount() == 2 && rig.showsIdle(); }));
    rig.ticks (8);
    // The result exists on the server but its creation time lies about five seconds before the
    // start, so it is not taken as this bounce's.
    EXPECT_EQ (rig.requestsOf ("Bounces/Bounce-2.wav"), 0);
}

TEST (BounceTab, ShowsTheDurationAndCostOfTheLoadedFile)
{
    BounceRig rig ([] (sim::Scenario& s) { s.creditRate = 30.0f; });
    // One minute of mono audio at 8 kHz: the tree says 60000 ms.
    rig.server().addFile ("Takes/Minute.wav", SimAudio::noise (1, 8000, 16, false, 480000, 4));
    ASSERT_TRUE (rig.connectWithTree());
    // The rate comes from the server after the connection is made. Until then the cost would be
    // worked out with another rate.
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getCreditsPerHour() == 30.0f; }, failAfterMs));

    // With nothing loaded the tab shows placeholders, not a zero duration or a zero cost.
    rig.tab->update();
    EXPECT_EQ (rig.tab->getDurationText(), "--:--:--");
    EXPECT_EQ (rig.tab->getCostText(), "--");

    // Sent synchronously, so the tab has handled the new extension before the file is loaded.
    rig.tab->getExtensionBox().setSelectedId (3, juce::sendNotificationSync);   // "2 Secs"
    rig.load ({ "Takes/Minute.wav" });
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getDurationText() == "00:01:02"; }));
    // 60 s of audio plus 2 s of extension is 62 s; 62 / 3600 of an hour at 30 credits gives
    // 0.5167, shown as 0.52.
    EXPECT_EQ (rig.tab->getCostText(), "0.52 cr");
    EXPECT_EQ (rig.session().getUserSettings().getIntValue ("bounceChannelFormat"), 1);   // a mono file alone in channel 1
}

// Sets up both shortages at once to show which is reported, then removes the reservation's unit so
// that the credit warning appears.
TEST (BounceTab, WarnsOfAReservationBeforeItWarnsOfCredits)
{
    // Taken once and captured by value, so all reservation times are measured from the same
    // moment.
    const auto now = juce::Time::currentTimeMillis();
    BounceRig rig ([now] (sim::Scenario& s) {
        // The 62 s bounce costs 0.52 at this rate, well above the 0.1 credits available, so the
        // credit warning is due throughout. Of unit 2's two reservations the user's own begins
        // sooner, in 5 s, and must be passed over for the other person's in 30 s.
        s.creditRate = 30.0f;
        s.credits = 0.1f;
        for (auto& unit : s.units)
            if (unit.equipId == 2)
                unit.status.reservations = { { now + 30000, now + 3630000, "other@example.com", 601 },
                                             { now + 5000, now + 20000, userEmail, 602 } };
    });
    rig.server().addFile ("Takes/Minute.wav", SimAudio::noise (1, 8000, 16, false, 480000, 4));
    ASSERT_TRUE (rig.connectWithTree());
    // Both values start out unset and arrive from the server. The checks on pressing Bounce need
    // both.
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getCredits() > 0.0f && rig.session().getCreditsPerHour() == 30.0f; },
                            failAfterMs));
    ASSERT_TRUE (pumpUntil (
        [&] {
            // The unit is null until the server has described it. Under 60 s shows that the other
            // person's reservation has arrived, and it is shorter than the 62 s bounce.
            const auto unit = rig.session().getEquip (2);
            return unit != nullptr && unit->secondsUntilOthersReservation (userEmail) < 60;
        },
        failAfterMs));
    // Puts unit 2 into the rack. Its reservation matters just while it is there, as the second
    // half of the test shows.
    rig.rack().appendChild (rig.session().createRackPosition (2, 200), nullptr);
    rig.tab->getExtensionBox().setSelectedId (3, juce::sendNotificationSync);
    rig.load ({ "Takes/Minute.wav" });
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getDurationText() == "00:01:02"; }));

    // 62 s of bouncing, a unit leaving in 30 s and too few credits: only the reservation is named.
    rig.press();
    // The question is opened within the button handler, so it can be fetched without pumping
    // messages.
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Reservation Conflict");
    EXPECT_EQ (dialog->getMessageLabel().getText(),
               "Equipment will be removed before the bounce completes due to other reservations.  Do you want to continue?");
    EXPECT_EQ (dialog->getButtons().size(), 2u);
    answer (*dialog, "Cancel");
    // Waits for the first dialog to leave the list, so that the next openDialog() cannot return it
    // again.
    ASSERT_TRUE (pumpUntil ([&] { return openOverlayDialogs().empty(); }, failAfterMs));

    // Without that unit in the rack the credits are the problem.
    rig.rack().removeAllChildren (nullptr);
    rig.press();
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Insufficient Credits");
    EXPECT_EQ (dialog->getMessageLabel().getText(),
               "Equipment will be removed before the bounce completes because there are not enough credits.  "
               "Do you want to continue?");
    answer (*dialog, "Continue");
    ASSERT_TRUE (pumpUntil ([&] { return countMessages (rig, Id::START_BOUNCE) == 1; }, failAfterMs));
    // The simulator is not holding bounces here, so the continued one runs to its end by itself.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.showsIdle() && rig.session().getBounceCompleteCount() == 1; }));
    // The cancelled question sent nothing: the one start is the continued one.
    EXPECT_EQ (countMessages (rig, Id::START_BOUNCE), 1);
}

// Covers the refusals that appear as a status line: no source chosen, then the loaded files chosen
// with no channel filled. Neither opens a dialog or sends a message.
TEST (BounceTab, ChecksTheSourceBeforeAnything)
{
    BounceRig rig;
    ASSERT_TRUE (rig.connectWithTree());

    rig.press();   // the source box is still empty
    EXPECT_EQ (rig.tab->getStatusText(), "No source selected");
    // The status line outlasts seven refreshes and the eighth, done by the update() below, clears
    // it. Changing how long it stays means changing this count.
    rig.ticks (7);
    EXPECT_EQ (rig.tab->getStatusText(), "No source selected");
    rig.tab->update();
    EXPECT_EQ (rig.tab->getStatusText(), "");

    // Id 1 is the entry for the loaded files, which can be chosen although all channels are empty.
    rig.tab->getSourceBox().setSelectedId (1, juce::sendNotificationSync);
    rig.press();
    EXPECT_EQ (rig.tab->getStatusText(), "No file loaded");
    EXPECT_TRUE (openOverlayDialogs().empty());
    EXPECT_EQ (countMessages (rig, Id::START_BOUNCE), 0);
}

// Checks order and depth together in one string, so a wrong position and a wrong indent both show
// in the failure text.
TEST (BounceTab, ListsResultsNewestFirstWithOneLevelOfFolders)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 480, 2);
    rig.server().addFile ("Bounces/old.wav", audio, 100);
    rig.server().addFile ("Bounces/newer.wav", audio, 300);
    // A creation time of 0 stands for no date, and such a file sorts ahead of the dated ones.
    rig.server().addFile ("Bounces/undated.wav", audio, 0);
    rig.server().addFile ("Bounces/Take/a.wav", audio, 1);
    rig.server().addFile ("Bounces/Take/b.wav", audio, 2);
    // Two folders below "Bounces", so neither this file nor its folder "Deeper" gets a row.
    rig.server().addFile ("Bounces/Take/Deeper/c.wav", audio, 3);
    ASSERT_TRUE (rig.connectWithTree());
    // Six rows: three files at the top, the folder "Take" and its two direct files.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() >= 6; }));

    juce::StringArray paths;
    // A folder row gets a trailing slash and a file inside one a note, so the expected text also
    // checks both flags of each entry. The files of a folder follow it, again newest first: b at 2
    // before a at 1.
    for (const auto& entry : rig.tab->getBounceEntries())
        paths.add (entry.path + (entry.isFolder ? "/" : entry.inSubFolder ? " (in folder)" : ""));
    EXPECT_EQ (paths.joinIntoString (" "),
               "Bounces/undated.wav Bounces/newer.wav Bounces/old.wav Bounces/Take/ Bounces/Take/b.wav (in folder) "
               "Bounces/Take/a.wav (in folder)");
}

// Here the editor's timer callback drives a BounceComp of its own. The rig's tab is on the same
// session but is not refreshed by this test, so the download has to come from the editor's tab.
TEST (BounceTab, TheEditorLocksItsOtherTabsWhileTheServerBouncesAndItsTabDownloadsTheResult)
{
    BounceRig rig;
    rig.serveHeldTake();
    ASSERT_TRUE (rig.connectWithTree());
    handleXErrorsAsTheProgramDoes();
    MainEditor editor (*rig.processor, rig.session());
    auto& tab = editor.getBounceComp();
    const auto tick = [&] (const std::function<bool()>& condition) {
        return pumpUntil (
            [&] {
                // The editor's status timer is fired by hand between messages, which refreshes its
                // bounce tab and its lock on the other tabs in one go.
                editor.timerCallback (MainEditor::statusTimer);
                return condition();
            },
            failAfterMs);
    };
    auto& bar = editor.getTabs().getTabbedButtonBar();

    rig.load ({ "Takes/Vocals.wav" });
    ASSERT_TRUE (tick ([&] { return tab.getSourceFiles().size() == 1; }));
    tab.buttonClicked (&tab.getBounceButton());
    // The lock and the button label are waited for together, so the tab checks below look at a
    // settled state.
    ASSERT_TRUE (tick ([&] { return editor.isLockedForBounce() && tab.getBounceButton().getButtonText() == "Cancel"; }));
    EXPECT_FALSE (bar.getTabButton (1)->isEnabled());   // SOURCE
    EXPECT_TRUE (bar.getTabButton (2)->isEnabled());    // EQUIPMENT
    EXPECT_TRUE (bar.getTabButton (3)->isEnabled());    // BOUNCE

    rig.server().completeBounce();
    const auto local = rig.downloads().getChildFile ("Bounce-1.wav");
    // The lock has to go, the file has to appear and the queue has to empty; their order is left
    // open.
    ASSERT_TRUE (tick ([&] { return ! editor.isLockedForBounce() && local.existsAsFile() && ! rig.files().hasPendingDownloads(); }));
    EXPECT_TRUE (bar.getTabButton (1)->isEnabled());
    EXPECT_EQ (tab.getBounceButton().getButtonText(), "Bounce");
}

// Builds further tabs on the same session, because the settings are read when a BounceComp is
// constructed.
TEST (BounceTab, OptionsComeFromTheSettingsAndGoBackToThem)
{
    BounceRig rig;
    auto& settings = rig.session().getUserSettings();

    // The extension box's id from the older tail setting, once.
    struct Case
    {
        int tail, id;
    };
    // Each pair is the old setting and the id expected from it: 3000 gives 3 and 8001 gives 9, the
    // small values 5 and 9 stay as they are, and both 0 and -4 end at 1.
    for (const auto& c : { Case { 3000, 3 }, Case { 5, 5 }, Case { 0, 1 }, Case { -4, 1 }, Case { 9, 9 }, Case { 8001, 9 } })
    {
        SCOPED_TRACE (c.tail);
        // 0 means that no extension has been stored yet, which is what makes the new tab look at
        // the older setting.
        settings.setValue ("bounceExtension", 0);
        settings.setValue ("fileTailSize", c.tail);
        BounceComp tab (rig.session());
        // The converted id is stored as well as shown, so the older setting is not consulted again
        // next time.
        EXPECT_EQ (settings.getIntValue ("bounceExtension"), c.id);
        EXPECT_EQ (tab.getExtensionBox().getSelectedId(), c.id);
    }

    settings.setValue ("offlineSampleRate", 96000);
    settings.setValue ("wavBitsPerSample", 17);   // no such item
    settings.setValue ("bounceFileType", 2);
    settings.setValue ("autoDownloadBounces", "no");
    BounceComp tab (rig.session());
    // The boxes report their initial selection through posted messages. Until those are delivered
    // the settings still hold the values written above.
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_EQ (settings.getIntValue ("offlineSampleRate"), 96000);   // written back unchanged
    // A value without a matching item leaves the box with nothing selected. Its id 0 then replaces
    // the stored 17.
    EXPECT_EQ (settings.getIntValue ("wavBitsPerSample"), 0);        // the empty box's id
    tab.getExtensionBox().setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (settings.getIntValue ("bounceExtension"), 9);
}

// Refused text must change neither the setting nor what the field shows: the field goes back to
// the folder in use.
TEST (BounceTab, TheDownloadFolderFieldTakesOnlyAnExistingFolder)
{
    BounceRig rig;
    auto& settings = rig.session().getUserSettings();
    const auto before = settings.getValue ("recorderWavDir");
    auto* dirField = &rig.tab->getDownloadFolderField();
    EXPECT_EQ (dirField->getText(), before);

    for (const auto* bad : { "", "   ", "relative/folder", "/no/such/folder/anywhere" })
    {
        SCOPED_TRACE (bad);
        // The synchronous notification lets the tab judge the text and put the old folder back
        // before the two checks run.
        dirField->setText (bad, juce::sendNotificationSync);
        EXPECT_EQ (settings.getValue ("recorderWavDir"), before);
        EXPECT_EQ (dirField->getText(), before);
    }
    const auto other = rig.folder.getChildFile ("other");
    // The folder has to be there first, since a path to a missing one is refused like the last
    // case above.
    ASSERT_TRUE (other.createDirectory());
    // Blanks around the path are removed before it is checked and stored.
    dirField->setText ("  " + other.getFullPathName() + " ", juce::sendNotificationSync);
    EXPECT_EQ (settings.getValue ("recorderWavDir"), other.getFullPathName());
}

// Calls the menu handlers with the chosen item's number: 1 downloads, 2 renames and 3 deletes.
TEST (BounceTab, MenusAskBeforeOverwritingOrDeletingMoreThanOneFile)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 480, 2);
    rig.server().addFile ("Bounces/a.wav", audio, 300);
    rig.server().addFile ("Bounces/b.wav", audio, 200);
    rig.server().addFile ("Bounces/Take/c.wav", audio, 100);
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 4; }));
    // Rows shift when entries come and go, so each use looks the row up afresh. -1 for a path that
    // is not listed.
    const auto rowOf = [&] (const juce::String& path) {
        const auto& entries = rig.tab->getBounceEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].path == path)
                return (int) i;
        return -1;
    };

    // Downloading over a local file asks first.
    ASSERT_TRUE (rig.downloads().getChildFile ("b.wav").replaceWithText ("older"));
    // The handler gets the row and also the path it had when the menu opened, so it can tell
    // whether the row still shows the same entry.
    rig.tab->handleFileMenuResult (rowOf ("Bounces/b.wav"), "Bounces/b.wav", 1);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Overwrite File");
    EXPECT_EQ (dialog->getMessageLabel().getText(), "Are you sure you want to overwrite \"b.wav\" locally?");
    answer (*dialog, "Overwrite");
    // One request shows that the download started after the answer; the empty queue shows that it
    // has ended.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.requestsOf ("Bounces/b.wav") == 1 && ! rig.files().hasPendingDownloads(); }));

    // A row that moved while the menu was open is left alone.
    rig.tab->handleFileMenuResult (rowOf ("Bounces/b.wav"), "Bounces/a.wav", 3);
    // One file goes at once; a folder asks; several files ask.
    rig.tab->handleFileMenuResult (rowOf ("Bounces/a.wav"), "Bounces/a.wav", 3);
    EXPECT_TRUE (openOverlayDialogs().empty());
    ASSERT_TRUE (rig.server().waitFor ([&] { return ! rig.server().hasEntry ("Bounces/a.wav"); }, failAfterMs));
    // The mismatched call above named b's row with a's path and the delete item. b is still there,
    // so the row alone is not enough to delete.
    EXPECT_TRUE (rig.server().hasEntry ("Bounces/b.wav"));
    // The list must have dropped the deleted file before the folder's row is looked up.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 3; }));

    rig.tab->handleFolderMenuResult (rowOf ("Bounces/Take"), "Bounces/Take", 3);
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Delete Folder");
    EXPECT_EQ (dialog->getMessageLabel().getText(), "Are you sure you want to delete \"Take\" and all its contents?");
    answer (*dialog, "Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return openOverlayDialogs().empty(); }, failAfterMs));

    // Takes paths, not rows, so the files may lie in different folders.
    rig.tab->handleMultiMenuResult ({ "Bounces/b.wav", "Bounces/Take/c.wav" }, 3);
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Delete Files");
    EXPECT_EQ (dialog->getMessageLabel().getText(), "Are you sure you want to delete 2 files?");
    answer (*dialog, "Delete");
    ASSERT_TRUE (pumpUntil (
        [&] { return ! rig.server().hasEntry ("Bounces/b.wav") && ! rig.server().hasEntry ("Bounces/Take/c.wav"); },
        failAfterMs));
    // Deleting the last file of a folder does not delete the folder.
    EXPECT_TRUE (rig.server().hasEntry ("Bounces/Take"));
}

TEST (BounceTab, RenameInPlaceSendsTheNameWithItsExtension)
{
    BounceRig rig;
    rig.server().addFile ("Bounces/Take.wav", SimAudio::noise (2, 48000, 24, false, 480, 2), 300);
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 1; }));

    // Item 2 opens the editor over the row at once, so it can be fetched without pumping.
    rig.tab->handleFileMenuResult (0, "Bounces/Take.wav", 2);
    auto* editor = rig.tab->getRenameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Take.wav");
    // The list starts at (670, 80). One pixel of border and an 8 pixel inset put the editor at
    // (679, 81); its width is the row's less 8 at each side, and its height is one row.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (670 + 1 + 8, 80 + 1, rig.tab->getBounceList().getViewport()->getViewedComponent()->getWidth() - 16, 24));
    editor->setText ("  Final ");
    // The editor is taken away later, through a posted message, so the pointer still holds for the
    // second call. The blanks go and the old extension is added: "  Final " becomes "Final.wav".
    editor->onReturnKey();
    editor->onReturnKey();   // a second Return sends nothing more
    ASSERT_TRUE (pumpUntil ([&] { return rig.tab->getRenameEditor() == nullptr; }, failAfterMs));
    ASSERT_TRUE (rig.server().waitFor ([&] { return rig.server().hasEntry ("Bounces/Final.wav"); }, failAfterMs));
    // The second Return reached the same editor, so a single message shows that a commit is done
    // once per edit.
    EXPECT_EQ (countMessages (rig, Id::AUDIO_FILE_RENAME), 1);
}

TEST (BounceTab, FileSetsAreListedForEveryoneButBouncedOnlyForZelvaneSubscribers)
{
    BounceRig rig;
    // 8000 frames at 8 kHz, which makes the expected total easy to read off: ten files are ten
    // seconds.
    const auto audio = SimAudio::noise (1, 8000, 16, false, 8000, 2);   // 1000 ms each
    for (int i = 1; i <= 12; ++i)
        rig.server().addFile ("File Sets/Drums/hit" + std::to_string (i) + ".wav", audio);
    rig.server().addFolder ("File Sets/Bass");
    ASSERT_TRUE (rig.connectWithTree());
    auto& box = rig.tab->getSourceBox();
    // The loaded files' entry and the two sets; the empty set "Bass" is listed too.
    ASSERT_TRUE (rig.tickUntil ([&] { return box.getNumItems() == 3; }));
    // getItemText() takes an index and isItemEnabled() an id, so index 1 and id 2 both mean
    // "Drums". Without the subscription the entry is visible but disabled.
    EXPECT_EQ (box.getItemText (1), "Drums");
    EXPECT_FALSE (box.isItemEnabled (2));

    // A selection made earlier stays; only the first ten files are the source.
    box.setSelectedId (2, juce::sendNotificationSync);
    // Setting the id in code works on a disabled entry, as a selection kept from earlier would.
    // Ten of the twelve files make up the source.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getSourceFiles().size() == 10; }));
    EXPECT_EQ (rig.tab->getSourceFiles().front().getProperty ("name").toString(), "hit1.wav");
    EXPECT_EQ (rig.tab->getDurationText(), "00:00:10");

    rig.press();   // no subscription: nothing is sent
    auto account = rig.session().getAccountInfo();
    // The flag is changed in a copy, which has to be set back on the session before the tab can
    // see it.
    account.topTier = true;
    rig.session().setAccountInfo (account);
    rig.press();
    ASSERT_TRUE (pumpUntil ([&] { return countMessages (rig, Id::START_FILE_SET_BOUNCE) >= 1; }, failAfterMs));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.session().getBounceCompleteCount() == 1 && rig.showsIdle(); }));
    const auto starts = rig.simulator->recordedMessages (Id::START_FILE_SET_BOUNCE);
    // The wait above accepts one or more, so this exact count is what proves that the press
    // without a subscription sent nothing.
    ASSERT_EQ (starts.size(), 1u);
    // The name is sent without the leading "File Sets/".
    EXPECT_EQ (starts[0].envelope->start_file_set_bounce().file_set_dir(), "Drums");
    EXPECT_EQ (starts[0].envelope->start_file_set_bounce().sample_rate(), 48000);
    // A set has a start message of its own, and the ordinary one must not go out beside it.
    EXPECT_EQ (countMessages (rig, Id::START_BOUNCE), 0);
}

// Stresses the refresh and the painting while the tree changes under them; the rows and the
// running state must come out unchanged.
TEST (BounceTab, RefreshesAndPaintsWhileTheServerFloodsTheTree)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 480, 2);
    rig.server().addFile ("Bounces/Take/one.wav", audio, 5);
    rig.server().addFile ("Bounces/two.wav", audio, 6);
    // A result in this state is enough for the tab to count as running, without a start from this
    // client.
    rig.server().setState ("Bounces/Take/one.wav", "bouncing");
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 3 && rig.tab->isBounceRunning(); }));

    // Progress of a result and statuses with entries come and gone, as fast
    // as the simulator's thread goes, while the tab refreshes and paints.
    rig.server().startFlood ("Bounces/Take/one.wav", 0.0);
    juce::Image canvas (juce::Image::ARGB, rig.tab->getWidth(), rig.tab->getHeight(), true);
    int paints = 0;
    // Needs 2000 flood messages and also 100 paints, so neither side can be starved. The result is
    // kept in a variable so that the flood is stopped before a failure is reported.
    const bool flooded = rig.tickUntil ([&] {
        juce::Graphics g (canvas);
        rig.tab->paintEntireComponent (g, true);
        ++paints;
        return rig.server().stats().floodMessages >= 2000 && paints >= 100;
    }, 60000);
    rig.server().stopFlood();
    EXPECT_TRUE (flooded);

    // The two files and the folder. Entries that came and went during the flood have left no rows
    // behind.
    EXPECT_EQ (rig.tab->getBounceEntries().size(), 3u);
    EXPECT_EQ (rig.tab->getProgressText(), "Bouncing...");
    EXPECT_EQ (rig.tab->getBounceButton().getButtonText(), "Cancel");
}

// Slows the transfers down so that each progress text lasts long enough for a refresh to catch it.
TEST (BounceTab, TheProgressLineCountsTheQueuedDownloads)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 48000, 2);
    rig.server().addFile ("Bounces/a.wav", audio, 300);
    rig.server().addFile ("Bounces/b.wav", audio, 200);
    sim::SimFileStore::DownloadFaults slow;
    // The samples of one file take 48000 x 2 x 3 = 288000 bytes, about 71 chunks of this size; at
    // 5 ms between them one file needs roughly a third of a second.
    slow.chunkBytes = 4096;
    slow.chunkDelayMs = 5.0;
    rig.server().setDownloadFaults ("Bounces/a.wav", slow);
    rig.server().setDownloadFaults ("Bounces/b.wav", slow);
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 2; }));
    rig.tab->update();
    EXPECT_EQ (rig.tab->getProgressText(), "");

    // Neither file exists locally yet, so both are queued without an overwrite question and a
    // single update shows the count.
    rig.tab->handleMultiMenuResult ({ "Bounces/a.wav", "Bounces/b.wav" }, 1);
    rig.tab->update();
    EXPECT_EQ (rig.tab->getProgressText(), "Downloading file 1 of 2");
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getProgressText() == "Downloading file 2 of 2"; }));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getProgressText().isEmpty(); }));

    rig.tab->handleFileMenuResult (0, "Bounces/a.wav", 1);   // the local file exists now
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    answer (*dialog, "Overwrite");
    // A download on its own gets the text without a count.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getProgressText() == "Downloading..."; }));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getProgressText().isEmpty(); }));
    EXPECT_EQ (rig.requestsOf ("Bounces/a.wav"), 2);
}

// Calls the tab's mouse handler with events made by hand, so what counts is the component each
// event names.
TEST (BounceTab, AClickOutsideTheRenameEditorCommitsItAndAClickInsideDoesNot)
{
    BounceRig rig;
    rig.server().addFile ("Bounces/Take.1", SimAudio::noise (2, 48000, 24, false, 480, 2), 300);
    ASSERT_TRUE (rig.connectWithTree());
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 1; }));

    // All positions are left at zero. The target component is what tells a click in the editor
    // from one elsewhere.
    const auto clickOn = [&] (juce::Component& target) {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &target, &target, now, {}, now, 1, false);
        rig.tab->mouseDown (e);
    };

    rig.tab->startRename (0);
    auto* editor = rig.tab->getRenameEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("Final");
    clickOn (*editor);
    // The same editor is still open, so a click inside neither commits nor reopens it.
    EXPECT_EQ (rig.tab->getRenameEditor(), editor);
    clickOn (rig.tab->getBounceList());
    // The first click has committed, but the editor is still there until messages are pumped, so
    // the second must not send the name again.
    clickOn (rig.tab->getBounceList());   // the commit happens once
    ASSERT_TRUE (pumpUntil ([&] { return rig.tab->getRenameEditor() == nullptr; }, failAfterMs));
    ASSERT_TRUE (pumpUntil ([&] { return rig.server().hasEntry ("Bounces/Final.1"); }, failAfterMs));
    EXPECT_EQ (countMessages (rig, Id::AUDIO_FILE_RENAME), 1);

    // A rebuild closes an open editor without renaming.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 1
                                          && rig.tab->getBounceEntries()[0].path == "Bounces/Final.1"; }));
    rig.tab->startRename (0);
    rig.tab->getRenameEditor()->setText ("Other");
    // Closes the editor within the call, without pumping, because the row it lies on may no longer
    // exist after a rebuild.
    rig.tab->rebuildBounceList();
    EXPECT_EQ (rig.tab->getRenameEditor(), nullptr);
    // A rename changes the mirror at once: it still holds the old name.
    EXPECT_TRUE (rig.files().getNode ("Bounces/Final.1").isValid());
    EXPECT_FALSE (rig.files().getNode ("Bounces/Other.1").isValid());
}

// Asks for the menu's description without opening it: its kind, its items with their numbers, and
// the paths it would act on.
TEST (BounceTab, RowMenusOfferNothingForBusyRowsAndFallBackFromMixedSelections)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 480, 2);
    rig.server().addFile ("Bounces/a.wav", audio, 300);
    rig.server().addFile ("Bounces/b.wav", audio, 200);
    rig.server().addFile ("Bounces/busy.wav", audio, 100);
    rig.server().setState ("Bounces/busy.wav", "bouncing");
    rig.server().addFile ("Bounces/Take/c.wav", audio, 50);
    rig.server().addFile ("Bounces/Held/d.wav", audio, 40);
    rig.server().setState ("Bounces/Held/d.wav", "downloading");
    rig.server().addFile ("Bounces/Deep/Inner/e.wav", audio, 30);
    rig.server().setState ("Bounces/Deep/Inner/e.wav", "bouncing");
    ASSERT_TRUE (rig.connectWithTree());
    // Three files at the top, the three folders, and c and d inside theirs. The folder "Inner" and
    // its file lie too deep to be listed.
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 8; }));
    const auto rowOf = [&] (const juce::String& path) {
        const auto& entries = rig.tab->getBounceEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].path == path)
                return (int) i;
        return -1;
    };
    using Kind = BounceRowMenu::Kind;
    auto& list = rig.tab->getBounceList();
    // Each row is added to the selection without clearing the others, so the earlier rows have to
    // be deselected first.
    const auto select = [&] (std::initializer_list<const char*> paths) {
        list.deselectAllRows();
        for (const auto* p : paths)
            list.selectRow (rowOf (p), false, false);
    };

    select ({ "Bounces/a.wav" });
    auto menu = rig.tab->rowMenuFor (rowOf ("Bounces/a.wav"));
    EXPECT_EQ (menu.kind, Kind::file);
    ASSERT_EQ (menu.items.size(), 3u);
    EXPECT_EQ (menu.items[1], std::make_pair (2, juce::String ("Rename")));

    // A file being bounced or downloaded has no menu, and one direct file in that state takes the
    // folder's menu away too.
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/busy.wav")).kind, Kind::none);
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/Held")).kind, Kind::none);    // a file of it downloads
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/Deep")).kind, Kind::folder);  // two levels down does not count
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/Take")).kind, Kind::folder);

    select ({ "Bounces/a.wav", "Bounces/b.wav", "Bounces/Take/c.wav" });
    // The menu covers the whole selection whichever of its rows was clicked, with the paths in row
    // order. Rename is missing because it works on one file.
    menu = rig.tab->rowMenuFor (rowOf ("Bounces/b.wav"));
    EXPECT_EQ (menu.kind, Kind::several);
    EXPECT_EQ (menu.paths, juce::StringArray ({ "Bounces/a.wav", "Bounces/b.wav", "Bounces/Take/c.wav" }));
    ASSERT_EQ (menu.items.size(), 2u);
    EXPECT_EQ (menu.items[0], std::make_pair (1, juce::String ("Download 3 files")));
    EXPECT_EQ (menu.items[1], std::make_pair (3, juce::String ("Delete 3 files")));

    // A busy file or a folder in the selection: the clicked row's own menu.
    select ({ "Bounces/a.wav", "Bounces/busy.wav" });
    menu = rig.tab->rowMenuFor (rowOf ("Bounces/a.wav"));
    EXPECT_EQ (menu.kind, Kind::file);
    EXPECT_EQ (menu.paths, juce::StringArray ("Bounces/a.wav"));
    // Falling back to the clicked row does not get round its own state: the busy file still has no
    // menu.
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/busy.wav")).kind, Kind::none);
    select ({ "Bounces/a.wav", "Bounces/Take" });
    EXPECT_EQ (rig.tab->rowMenuFor (rowOf ("Bounces/Take")).kind, Kind::folder);
}

// Goes through ways of filling the channels and checks the source row shown and the channel format
// stored, 1 for mono and 2 for stereo.
TEST (BounceTab, LoadedFilesChooseTheSourceAndTheChannelFormat)
{
    BounceRig rig;
    // The second argument is in milliseconds: at 8 kHz there are 8 frames in each, so 60000 gives
    // 480000 frames.
    const auto minutes = [] (int channels, int ms) { return SimAudio::noise (channels, 8000, 16, false, ms * 8, 5); };
    rig.server().addFile ("Takes/mono.wav", minutes (1, 60000));
    rig.server().addFile ("Takes/stereo.wav", minutes (2, 90000));
    rig.server().addFile ("Takes/short.wav", minutes (2, 30000));
    rig.server().addFile ("File Sets/Drums/kick.wav", minutes (1, 1000));
    ASSERT_TRUE (rig.connectWithTree());
    auto& settings = rig.session().getUserSettings();
    auto& box = rig.tab->getSourceBox();
    ASSERT_TRUE (rig.tickUntil ([&] { return box.getNumItems() == 2; }));
    // Puts name and duration into one text for comparison, or the number of rows when there is not
    // exactly one, so a failed case says what was shown.
    const auto sourceRow = [&] {
        const auto& rows = rig.tab->getSourceFiles();
        return rows.size() != 1 ? juce::String (int (rows.size())) + " rows"
                                : rows[0].getProperty ("name").toString() + " " + rows[0].getProperty ("duration_ms").toString();
    };

    struct Case
    {
        juce::StringArray channels;
        int format;
        const char* row;
    };
    // With several different files there is still one row, and its duration is that of the
    // longest: 90000 out of 60000, 90000 and 30000.
    const Case cases[] = {
        { { "Takes/stereo.wav" }, 2, "stereo.wav 90000" },
        { { "Takes/mono.wav" }, 1, "mono.wav 60000" },
        { { "Takes/mono.wav", "Takes/mono.wav" }, 2, "mono.wav 60000" },   // one file, two channels
        { { "", "Takes/mono.wav" }, 2, "mono.wav 60000" },                 // mono only in channel 1
        { { "Takes/mono.wav", "Takes/stereo.wav", "Takes/short.wav" }, 2, "[Multiple Files] 90000" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels.joinIntoString (","));
        // A file set chosen before: new loaded files switch the source back.
        box.setSelectedId (2, juce::sendNotificationSync);
        // Lets the tab see the chosen file set before the channels change, so that the switch back
        // is caused by the new files.
        rig.tab->update();
        rig.load (c.channels);
        ASSERT_TRUE (rig.tickUntil ([&] { return box.getSelectedId() == 1 && sourceRow() == c.row; }));
        EXPECT_EQ (settings.getIntValue ("bounceChannelFormat"), c.format);
        // Unloads between the cases and waits until the tab has noticed. Otherwise the next load
        // might not look like a change from nothing.
        rig.load ({});
        ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getSourceFiles().empty(); }));
    }
}

// A rebuild replaces the rows, so the selection has to be found again by path, and the waveform
// follows what was found.
TEST (BounceTab, ARebuildKeepsTheLastSelectedFileAloneAndForgetsAVanishedOne)
{
    BounceRig rig;
    const auto audio = SimAudio::noise (2, 48000, 24, false, 480, 2);
    rig.server().addFile ("Bounces/a.wav", audio, 300);
    rig.server().addFile ("Bounces/b.wav", audio, 200);
    ASSERT_TRUE (rig.connectWithTree());
    // Peaks are sent for b and not for a, so a visible waveform shows that the file selected last
    // is the one previewed.
    rig.server().sendPeaks ("Bounces/b.wav", 100);
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 2
                                          && rig.files().getPeaks ("Bounces/b.wav").getNumChannels() == 2; }));
    auto& list = rig.tab->getBounceList();
    list.selectRow (0);
    list.selectRow (1, false, false);   // b, selected last
    EXPECT_TRUE (rig.tab->getWaveform().hasPeaks());

    // An older file, so it sorts behind b. The status message is what carries the new entry to the
    // client and causes the rebuild.
    rig.server().addFile ("Bounces/c.wav", audio, 100);
    rig.server().sendStatus();
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 3; }));
    EXPECT_EQ (list.getNumSelectedRows(), 1);
    // Two rows were selected before the rebuild; the one left is b, checked by its path and not by
    // its row number.
    EXPECT_EQ (rig.tab->getBounceEntries()[(size_t) list.getSelectedRow (0)].path, "Bounces/b.wav");
    EXPECT_TRUE (rig.tab->getWaveform().hasPeaks());

    rig.files().deleteEntity ("Bounces/b.wav");
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getBounceEntries().size() == 2; }));
    // Once its file is gone the waveform is emptied, so it does not go on showing a result that no
    // longer exists.
    EXPECT_FALSE (rig.tab->getWaveform().hasPeaks());
}
}


namespace rkw::test
{
// The BOUNCE tab's loaded files are the SOURCE tab's channels as it shows
// them: a file loaded there is bounced; after a lost connection (SOURCE
// empty) nothing is; a restored SOURCE tab, which sends no configuration,
// offers its files at once.
TEST (BounceTab, BouncesWhatTheSourceTabHasLoaded)
{
    BounceRig rig;
    const char* take = "Takes/Vocals.wav";
    rig.server().addFile (take, SimAudio::noise (2, 48000, 24, false, 4800, 3));
    // Bounces are not held here, so this one completes without a further call.
    rig.server().setBounce (SimAudio::noise (2, 48000, 24, false, 4800, 4), 2, 20.0);
    ASSERT_TRUE (rig.connectWithTree());
    rig.server().sendPeaks (take, 100);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getPeaks (take).getNumChannels() == 2; }, failAfterMs));

    // Held by pointer because the test later destroys this tab and builds another on the same
    // session.
    auto source = std::make_unique<SourceComp> (rig.session());
    source->setSize (1330, 850);
    // The channel index counts from 0, so this is channel 1.
    source->loadFileToChannel (0, take);
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getSourceFiles().size() == 1; }));
    rig.press();
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::START_BOUNCE, 1, failAfterMs));
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBounceCompleteCount() == 1; }, failAfterMs));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.showsIdle(); }));

    // Lost: SOURCE shows no channels, and BOUNCE has nothing to bounce.
    rig.simulator->closeConnection();
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0; }, failAfterMs));
    // Each tab has its own refresh. The source tab has to clear its channels first, and the bounce
    // tab then follows in the next wait.
    ASSERT_TRUE (pumpUntil ([&] { source->update (1); return source->getChannelFile (0).isEmpty(); }, failAfterMs));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getSourceFiles().empty(); }));
    rig.press();
    EXPECT_EQ (rig.tab->getStatusText(), "No file loaded");
    // Still the one start from before the connection was lost: the refused press sent nothing.
    EXPECT_EQ (countMessages (rig, Id::START_BOUNCE), 1);

    // Restored: a new SOURCE tab from the saved state of one that had the file.
    ASSERT_TRUE (rig.connectWithTree());
    // Sent again for the new connection, and waited for before the take is loaded.
    rig.server().sendPeaks (take, 100);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getPeaks (take).getNumChannels() == 2; }, failAfterMs));
    source->loadFileToChannel (0, take);
    source.reset();
    // Leaves the session without any channel names, so the file found below can come from nowhere
    // but the restored source tab.
    rig.session().setChannelFileNames ({});   // a new instance has sent no configuration yet
    source = std::make_unique<SourceComp> (rig.session());
    // The new tab takes its channels from what the destroyed one left behind. This is checked
    // before the bounce tab is asked to follow it.
    ASSERT_EQ (source->getChannelFile (0), take);
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.tab->getSourceFiles().size() == 1; }));
    rig.picture ("loaded-from-the-source-tab");
    source.reset();
}
}
