/*
 * Runs the whole source tab against a simulated server. SourceRig supplies the session, the tab
 * and the simulator; the tests press buttons or call callbacks and then look at what the server
 * received. Configurations are compared as one string per channel: "0/n" is host input n, "1/path"
 * a file and "2" nothing. Messages arrive asynchronously, so conditions are awaited with
 * pumpUntil, and config(n) is numbered from 1. Later tests cover loops, saved state, dialogs,
 * transfers and names or files that are refused.
 */
#include "SourceRig.h"

using namespace rkw;
using namespace rkw::test;

// In a plug-in the empty channels below the host's input count play those
// inputs; every other empty channel plays nothing.
TEST (SourceChannels, AFileOnChannelThreeOfAPlugInWithTwoInputs)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    EXPECT_EQ (rig.configCount(), 0u) << "opening the tab sends nothing";
    EXPECT_EQ (rig.tab->getChannel (0).placeholder, "DAW Channel 0");
    EXPECT_EQ (rig.tab->getChannel (1).placeholder, "DAW Channel 1");
    EXPECT_EQ (rig.tab->getChannel (2).placeholder, "");

    rig.tab->loadFileToChannel (2, SourceRig::mono);
    // Three used channels and thirteen empty ones make the sixteen that each configuration
    // carries.
    EXPECT_EQ (joined (rig.config (1)), joined (juce::StringArray { "0/0", "0/1", "1/Songs/mono.wav" } + times (13, "2")));
    EXPECT_EQ (rig.session().channelNames[2], SourceRig::mono);
    EXPECT_EQ (rig.session().getChannelFileNames()[2], SourceRig::mono);
    EXPECT_TRUE (rig.tab->isFileInUse ("Songs/mono.wav"));
    // A folder counts as in use when a loaded file lies below it. "Song" is only the beginning of
    // the folder's name, not a whole path element, so it does not.
    EXPECT_TRUE (rig.tab->isFileInUse ("Songs"));
    EXPECT_FALSE (rig.tab->isFileInUse ("Song"));
}

TEST (SourceChannels, LoadsAndClearsGiveTheirConfigurations)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    auto& tree = tab.treeComp.callbacks;
    // Number of configurations sent so far. Each action that sends one must be counted, even when
    // its content is not compared; otherwise next() would look at an older one.
    std::size_t sent = 0;
    auto next = [&] { return joined (rig.config (++sent)); };
    const auto tail = [] (int used) { return times (16 - used, "2"); };

    // A mono file over the left half of a stereo one takes both halves away.
    tree.onDoubleClick (SourceRig::stereo, false);
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/stereo.wav", "1/Songs/stereo.wav" } + tail (2)));
    // A stereo file's name is shown on its first channel only.
    EXPECT_FALSE (tab.getChannel (1).showName);
    tree.onDoubleClick (SourceRig::mono, false);
    // The second half falls back to host input 1, not to empty, because channel index 1 is below
    // the plug-in's two inputs.
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/mono.wav", "0/1" } + tail (2)));

    // With alt: the next free place that fits.
    tree.onDoubleClick (SourceRig::keys, true);
    // keys.wav takes a single channel, so the two loads fill indices 1 and 2. The stereo file
    // after them needs a free pair and gets 3 and 4.
    tree.onDoubleClick (SourceRig::keys, true);
    sent += 2;
    tree.onDoubleClick (SourceRig::other, true);
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/mono.wav", "1/Songs/keys.wav", "1/Songs/keys.wav",
                                                   "1/Songs/other.wav", "1/Songs/other.wav" }
                               + tail (5)));
    EXPECT_EQ (tab.getSelectedChannel(), 3);

    // A stereo file cannot start on the last channel.
    tab.loadFileToChannel (15, SourceRig::stereo);
    // The refused load sends nothing either, which is why sent is not raised here.
    EXPECT_EQ (joined (rig.channelFiles()), "mono.wav,keys.wav,keys.wav,other.wav,other.wav,-,-,-,-,-,-,-,-,-,-,-");

    // Clearing one half of a stereo file clears both; a file loaded twice leaves both places.
    tab.clearChannel (4);
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/mono.wav", "1/Songs/keys.wav", "1/Songs/keys.wav" } + tail (3)));
    // Clears index 1 and with it the second copy on index 2. Index 1 returns to its host input,
    // index 2 to nothing.
    tab.clearChannel (1);
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/mono.wav", "0/1" } + tail (2)));

    // Only channel 16 free: a mono file goes there; all loaded: to channel 1
    // (a file it overwrites leaves all its places); a stereo file with only
    // channel 16 free falls back to channels 1 and 2.
    for (int c = 1; c < 15; ++c)
        tab.loadFileToChannel (c, SourceRig::keys);
    // Fourteen loads on indices 1 to 14 send one configuration each. Index 0 still holds mono.wav,
    // so index 15 is the only free one.
    sent += 14;
    tree.onDoubleClick (SourceRig::mono, true);
    ++sent;
    EXPECT_EQ (rig.channelFiles()[15], "mono.wav");
    // With no free channel left, keys.wav replaces mono.wav on index 0. That also removes mono.wav
    // from index 15, leaving fifteen copies and one empty channel.
    tree.onDoubleClick (SourceRig::keys, true);
    ++sent;
    EXPECT_EQ (joined (rig.channelFiles()), joined (times (15, "keys.wav") + times (1, "-")));
    // Index 15 alone cannot hold a stereo pair, so it goes to indices 0 and 1. It overwrites
    // keys.wav there, which therefore disappears from all the other channels too.
    tree.onDoubleClick (SourceRig::other, true);
    EXPECT_EQ (next(), joined (juce::StringArray { "1/Songs/other.wav", "1/Songs/other.wav" } + tail (2)));

    // "Clear": every channel back to its input or nothing, then no loop.
    const auto loopsBefore = rig.simulator->channels().loops().size();
    tab.buttonClicked (&tab.clearButton);
    EXPECT_EQ (next(), joined (juce::StringArray { "0/0", "0/1" } + tail (2)));
    ASSERT_TRUE (pumpUntil ([&] { return rig.simulator->channels().loops().size() > loopsBefore; }, 5000));
    // -1 for both ends is how "no loop" is sent.
    EXPECT_EQ (rig.simulator->channels().loops().back().startMs, -1.0);
    EXPECT_EQ (rig.simulator->channels().loops().back().endMs, -1.0);
    EXPECT_FALSE (rig.session().channelNames.contains (SourceRig::mono));
}

// The session drops the configuration while the file store is busy (here:
// a live upload is armed); the tab sends it again once the store is idle.
TEST (SourceChannels, AConfigurationDroppedWhileBusyGoesOnceTheStoreIsIdle)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    tab.buttonClicked (&tab.uploadFromDawButton);
    ASSERT_TRUE (rig.session().isFileStoreBusy());
    tab.loadFileToChannel (0, SourceRig::mono);
    EXPECT_TRUE (tab.isChannelConfigPending());
    // update() is where a waiting configuration is sent again. While the store is busy it must
    // stay pending and not be lost.
    tab.update (1);
    EXPECT_TRUE (tab.isChannelConfigPending()) << "still busy";

    tab.buttonClicked (&tab.uploadFromDawButton);   // "Cancel" before playing
    ASSERT_FALSE (rig.session().isFileStoreBusy());
    tab.update (1);
    EXPECT_FALSE (tab.isChannelConfigPending());
    EXPECT_EQ (joined (rig.config (1)), joined (juce::StringArray { "1/Songs/mono.wav", "0/1" } + times (14, "2")));
    // A loop sent afterwards arrives behind it: by then only the one configuration came.
    tab.sendLoop();
    // The loop serves as a marker: once it has arrived, any second configuration sent before it
    // would have been counted as well.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.simulator->channels().loops().empty(); }, 5000));
    EXPECT_EQ (rig.configCount(), 1u);
    EXPECT_TRUE (rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_DELETE).empty())
        << "an upload cancelled before it began deletes nothing";
}

TEST (SourceChannels, TheSelectedFilesChannelsAreTwiceAsHigh)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open (1330, 874));
    auto& tab = *rig.tab;
    tab.loadFileToChannel (4, SourceRig::stereo);
    tab.loadFileToChannel (0, SourceRig::mono);
    // Selects the second half of the stereo file; both halves must grow, as the selection stands
    // for the file.
    tab.selectChannel (5);
    std::vector<int> heights;
    for (int i = 0; i < 16; ++i)
        heights.push_back (tab.getChannel (i).getHeight());
    EXPECT_EQ (heights[4], 100);
    EXPECT_EQ (heights[5], 100);
    // The numbers fit a total of 16 x 50 = 800: the two tall channels take 200, and 600 / 14 is 42
    // when rounded down.
    EXPECT_EQ (heights[0], 42);
    EXPECT_EQ (heights[15], 42);
    EXPECT_EQ (tab.getChannel (0).getY(), 44);
    EXPECT_EQ (tab.getChannel (0).getX(), 310);
    EXPECT_EQ (tab.getChannel (0).getWidth(), 1330 - 350);
    EXPECT_EQ (tab.playheadComp.getY(), 36);
    // The play head reaches a little beyond the channels: 8 pixels above the first, which starts
    // at 44, and 4 below the last.
    EXPECT_EQ (tab.playheadComp.getBottom(), tab.getChannel (15).getBottom() + 4);

    // Nothing selected that holds a file: every channel at the base height.
    tab.buttonClicked (&tab.clearButton);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (tab.getChannel (i).getHeight(), 50);
}

TEST (SourceChannels, ChannelsComeBackFromTheSavedStateWithoutAConfiguration)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    rig.tab->loadFileToChannel (3, SourceRig::stereo);
    rig.tab->loadFileToChannel (0, SourceRig::mono);
    ASSERT_EQ (joined (rig.config (2)).upToFirstOccurrenceOf (",", false, false), "1/Songs/mono.wav");
    // Taken after the second configuration has arrived, so the count is final. Restoring the tab
    // must not raise it.
    const auto sent = rig.configCount();
    // Destroying the tab is what writes its state into the session.
    rig.tab.reset();
    auto* saved = rig.session().getEditorState().getChildByName ("SourceComp");
    ASSERT_NE (saved, nullptr);
    // One element for each loaded channel: one for the mono file and two for the stereo file.
    EXPECT_EQ (saved->getNumChildElements(), 3);

    rig.makeTab();
    EXPECT_EQ (joined (rig.channelFiles()), "mono.wav,-,-,stereo.wav,stereo.wav,-,-,-,-,-,-,-,-,-,-,-");
    EXPECT_TRUE (rig.tab->getChannel (3).showName);
    EXPECT_FALSE (rig.tab->getChannel (4).showName);
    EXPECT_FALSE (rig.tab->getChannel (4).peaks.empty());
    // The tab's duration is that of the longest loaded file, here the stereo one.
    EXPECT_DOUBLE_EQ (rig.tab->getDurationMs(), 1000.0);
    EXPECT_EQ (rig.configCount(), sent);

    // After a lost connection the next close saves the empty state.
    ASSERT_TRUE (rig.session().getConnectionState() == 2);
    // The connection is in fact still up; the message is handed to the tab directly so that only
    // its own reaction is tested.
    rig.tab->actionListenerCallback (Session::serverDisconnectedMessage);
    EXPECT_EQ (joined (rig.channelFiles()), joined (times (16, "-")));
    rig.tab.reset();
    saved = rig.session().getEditorState().getChildByName ("SourceComp");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 0);
}

// The tab's questions, with their exact texts, and what the first button does.
TEST (SourceChannels, TransferQuestionsAskFirstAndActOnlyOnTheFirstButton)
{
    SourceRig rig;
    const auto localWav = rig.folder.getChildFile ("mono.wav");
    const auto downloaded = rig.downloads().getChildFile ("stereo.wav");
    ASSERT_TRUE (rig.open());
    {
        juce::WavAudioFormat wav;
        // The writer takes over the stream. It is destroyed at the end of this block, which
        // completes the file before it is used for the upload.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (localWav), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, 480);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, 480);
    }
    rig.folder.getChildFile ("broken.wav").replaceWithText ("not audio");
    // A file of the same name in the download folder is what makes the download ask.
    downloaded.replaceWithText ("an earlier download");

    struct Case
    {
        std::function<void (SourceComp&)> ask;
        const char* title;
        const char* message;
        const char* first;
        std::function<bool()> acted;
    };
    auto& files = rig.files();
    auto& server = rig.server();
    // An upload may finish between two polls, so the case below accepts either a pending upload or
    // one the server has already seen.
    const auto uploaded = [&] {
        for (const auto& u : server.uploads())
            if (u.path == "Songs/mono.wav")
                return true;
        return false;
    };
    // The same for downloads: true once the server has received the request for the stereo file.
    const auto requested = [&] {
        const auto r = server.downloadRequests();
        return std::find (r.begin(), r.end(), std::string (SourceRig::stereo)) != r.end();
    };
    const Case cases[] = {
        { [&] (SourceComp& t) { t.uploadLocalFile (localWav.getFullPathName(), "Songs"); }, "Overwrite File",
          "Are you sure you want to overwrite \"mono.wav\" on the server?", "Overwrite",
          [&] { return files.hasPendingUploads() || uploaded(); } },
        { [&] (SourceComp& t) { t.downloadFile (SourceRig::stereo); }, "Overwrite File",
          "Are you sure you want to overwrite \"stereo.wav\" locally?", "Overwrite",
          [&] { return files.hasPendingDownloads() || requested(); } },
        { [&] (SourceComp& t) { t.confirmDeleteFiles ({ SourceRig::other, SourceRig::keys, SourceRig::bounce }); },
          "Delete Files", "Are you sure you want to delete 3 files?", "Delete",
          [&] { return rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_DELETE).size() == 3; } },
    };
    // Cancel has to come first. The effects of the acting button stay on the server and in the
    // queues, and would make the check after a later Cancel fail.
    for (const auto& c : cases)
        for (int answer : { 1, 0 })
        {
            c.ask (*rig.tab);
            auto* d = lastDialog();
            ASSERT_NE (d, nullptr) << c.title;
            EXPECT_EQ (d->getTitleLabel().getText(), c.title);
            EXPECT_EQ (d->getMessageLabel().getText(), c.message);
            EXPECT_EQ (d->getButtons()[0]->getButtonText(), c.first);
            EXPECT_EQ (d->getButtons()[1]->getButtonText(), "Cancel");
            EXPECT_EQ (d->getBoxBounds().getWidth(), 400);
            EXPECT_EQ (d->getBoxBounds().getHeight(), 160);
            answerDialog (answer);
            if (answer == 1)
                EXPECT_FALSE (c.acted()) << c.message;
            else
                EXPECT_TRUE (pumpUntil (c.acted, 5000)) << c.message;
            // Without this, the next lastDialog() could return the dialog of this round.
            closeAllDialogs();
        }

    // An unreadable file: an alert, and nothing queued.
    ASSERT_TRUE (rig.waitForIdle());
    // The earlier transfers are finished by now, so a pending upload at the end could only come
    // from this file.
    rig.tab->uploadLocalFile (rig.folder.getChildFile ("broken.wav").getFullPathName(), "Songs");
    ASSERT_NE (lastDialog(), nullptr);
    EXPECT_EQ (lastDialog()->getTitleLabel().getText(), "Unable to Read File");
    EXPECT_EQ (lastDialog()->getMessageLabel().getText(), "Unable to read \"broken.wav\".");
    EXPECT_EQ (lastDialog()->getButtons().size(), 1u);
    closeAllDialogs();
    EXPECT_FALSE (files.hasPendingUploads());

    // The tab's own texts with their double blanks.
    EXPECT_EQ (rig.tab->serverFilesLabel.getTooltip(),
               juce::String ("Double-click a file to load it to Ch 1/2.  Hold ") + juce::String::charToString (0x2325)
                   + " (Option) while double-clicking to add it to the next free channel.");
    EXPECT_EQ (rig.tab->syncToggle.getTooltip(),
               "Syncs the server file playback to the DAW playhead.  If the file was uploaded from the DAW, it will play "
               "in sync.  Playing track audio with this method uses only the downlink connection for improved real time "
               "streaming.");
}

// In the standalone program the play head and loop drive SET_LOOP, in
// milliseconds of the longest loaded file; no host inputs are offered.
TEST (SourceChannels, StandaloneLoopsAndPositionsGoToTheServer)
{
    SourceRig rig (true);
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    EXPECT_TRUE (tab.playheadComp.isVisible());
    tab.loadFileToChannel (0, SourceRig::stereo);
    tab.loadFileToChannel (2, SourceRig::mono);
    // Channels without a file are "2" throughout, even the first ones, since no host inputs exist
    // here.
    EXPECT_EQ (joined (rig.config (2)), joined (juce::StringArray { "1/Songs/stereo.wav", "1/Songs/stereo.wav",
                                                                    "1/Songs/mono.wav" }
                                                + times (13, "2")));
    // The waveform's width is relative to the longest file: mono.wav lasts half as long as the
    // stereo file's 1000 ms.
    EXPECT_FLOAT_EQ (tab.getChannel (2).widthScale, 0.5f);

    auto& loops = rig.simulator->channels();
    const auto before = loops.loops().size();
    // The fractions are multiplied by the longest duration: 0.25 x 1000 = 250 ms and 0.75 x 1000 =
    // 750 ms. The play head moves to the start of the loop.
    tab.getChannel (0).onLoopSet (0.25f, 0.75f);
    ASSERT_TRUE (pumpUntil ([&] { return loops.loops().size() > before; }, 5000));
    EXPECT_DOUBLE_EQ (loops.loops().back().startMs, 250.0);
    EXPECT_DOUBLE_EQ (loops.loops().back().endMs, 750.0);
    EXPECT_FLOAT_EQ (tab.playhead, 0.25f);
    EXPECT_DOUBLE_EQ (rig.session().getStandaloneStartMs(), 250.0);

    // A click removes the loop, so the server gets -1 for both ends, and the start moves to 0.5 x
    // 1000 = 500 ms.
    tab.getChannel (1).onPositionClicked (0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return loops.loops().size() > before + 1; }, 5000));
    EXPECT_DOUBLE_EQ (loops.loops().back().startMs, -1.0);
    EXPECT_FALSE (tab.playheadComp.hasLoop());
    EXPECT_DOUBLE_EQ (rig.session().getStandaloneStartMs(), 500.0);
}

// The sync toggle is kept in the settings and read by the next tab.
TEST (SourceChannels, SyncToTheHostFollowsTheToggleAndItsSetting)
{
    SourceRig rig;
    rig.makeTab();
    auto& tab = *rig.tab;
    // The stored setting may be either value, so the test reads it first and then checks that it
    // is reversed.
    const bool initially = rig.session().getUserSettings().getValue ("syncPlaybackToDaw") == "yes";
    EXPECT_EQ (tab.syncToggle.getToggleState(), initially);
    EXPECT_EQ (rig.session().getSyncToHost(), initially);

    // The state is set silently and the handler called by hand, so it runs exactly once.
    tab.syncToggle.setToggleState (! initially, juce::dontSendNotification);
    tab.buttonClicked (&tab.syncToggle);
    EXPECT_EQ (rig.session().getUserSettings().getValue ("syncPlaybackToDaw"), initially ? "no" : "yes");
    EXPECT_EQ (rig.session().getSyncToHost(), ! initially);

    rig.makeTab();
    // Read through rig.tab, as the reference tab belongs to the tab made before.
    EXPECT_EQ (rig.tab->syncToggle.getToggleState(), ! initially);
}

// Several uploads show a counter while they run; it goes when they are done.
TEST (SourceChannels, SeveralUploadsShowTheirCounter)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    juce::StringArray locals;
    for (int i = 1; i <= 3; ++i)
    {
        const auto file = rig.folder.getChildFile ("part" + juce::String (i) + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, 48000);
        for (int s = 0; s < 48000; ++s)
            b.setSample (0, s, 0.1f * std::sin ((float) s * 0.003f * (float) i));
        writer->writeFromAudioSampleBuffer (b, 0, 48000);
        // Completes the file on disk before its path is handed to the upload.
        writer.reset();
        locals.add (file.getFullPathName());
    }
    // Calls all three uploads without pumping messages in between; the counter is then expected to
    // show a total of 3.
    for (auto& l : locals)
        tab.uploadLocalFile (l, "Songs");
    tab.update (1);
    EXPECT_TRUE (tab.uploadProgressLabel.isVisible());
    EXPECT_TRUE (tab.uploadProgressLabel.getText().startsWith ("Uploading file ")) << tab.uploadProgressLabel.getText();
    EXPECT_TRUE (tab.uploadProgressLabel.getText().endsWith (" of 3")) << tab.uploadProgressLabel.getText();

    ASSERT_TRUE (rig.waitForIdle());
    // update() is called inside the condition because it is what refreshes the label; waiting
    // alone would not hide it.
    ASSERT_TRUE (pumpUntil ([&] { tab.update (1); return ! tab.uploadProgressLabel.isVisible(); }, 10000));
    int stored = 0;
    for (const auto& u : rig.server().uploads())
        stored += u.completed && juce::String (u.path).startsWith ("Songs/part") ? 1 : 0;
    EXPECT_EQ (stored, 3);
}

// A channel count from the server that is 0, empty or no number makes the
// file unplayable: a double-click or a drop on it tells the user and loads
// nothing (with no peak data to read, loading it read past an empty list).
TEST (SourceChannels, AFileWithoutAUsableChannelCountIsNotLoaded)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    auto& tab = *rig.tab;
    const char* odd = "Songs/odd.wav";
    // Added to the server after the tab is open, so the status below has to bring it into the tree
    // before it can be loaded.
    rig.server().addFile (odd, sim::SimAudio::noise (1, 48000, 16, false, 4800, 9));
    rig.server().sendStatus();
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode (odd).isValid(); }, 5000));
    // The server's peaks of it carry no channel.
    rig.server().sendPeaks (odd, 0);

    // Zero, empty, a word, a negative number and a fraction: none is a whole number of at least
    // one.
    for (const char* count : { "0", "", "two", "-1", "1.5" })
    {
        SCOPED_TRACE (juce::String ("num_channels \"") + count + "\"");
        rig.server().sendProperty (odd, "num_channels", count);
        // Waits for the property to reach the local tree; until then the tab would still judge the
        // previous count.
        ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode (odd).getProperty ("num_channels").toString() == count; }, 5000));
        // Both ways in must refuse the file: the double-click in the tree and the load onto a
        // given channel.
        for (const bool drop : { false, true })
        {
            if (drop)
                tab.loadFileToChannel (4, odd);
            else
                tab.treeComp.callbacks.onDoubleClick (odd, false);
            ASSERT_NE (lastDialog(), nullptr);
            EXPECT_EQ (lastDialog()->getTitleLabel().getText(), "Unable to Load File");
            EXPECT_EQ (lastDialog()->getMessageLabel().getText(),
                       "\"odd.wav\" cannot be played: the server gives it no usable channel count.");
            closeAllDialogs();
            EXPECT_EQ (joined (rig.channelFiles()), joined (times (16, "-")));
        }
    }
    // Ten refused attempts, five counts by two ways, and not one configuration went out.
    EXPECT_EQ (rig.configCount(), 0u);

    // A count above two occupies one channel, as a mono file does.
    for (const char* count : { "6", "1" })
    {
        rig.server().sendProperty (odd, "num_channels", count);
        ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode (odd).getProperty ("num_channels").toString() == count; }, 5000));
        // Now the peaks carry data, and the load waits until the store has at least one channel of
        // them.
        rig.server().sendPeaks (odd, 50);
        ASSERT_TRUE (pumpUntil ([&] { return rig.files().getPeaks (odd).getNumChannels() > 0; }, 5000));
        tab.loadFileToChannel (0, odd);
        EXPECT_EQ (lastDialog(), nullptr);
        EXPECT_EQ (rig.channelFiles()[0], "odd.wav");
        EXPECT_EQ (rig.channelFiles()[1], "-");
        // Empties channel index 0 again, so the second count starts from the same state as the
        // first.
        tab.clearChannel (0);
    }
}

// While no server is connected, a download or an upload is refused with an
// alert and nothing waits for the next connection, which is not busy.
TEST (SourceChannels, TransfersWhileDisconnectedGetAnAlert)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    const SampleFormat format { 1, 16, false };
    const auto local = rig.folder.getChildFile ("take.wav");
    writeAudioFile (local, format, 48000.0, makeInterleaved (format, 1000, 3));
    rig.simulator->closeConnection();
    // The state turning 0 is not enough: the log must also show as many completed losses as
    // connections made, so that the teardown is over before the transfers are tried.
    ASSERT_TRUE (pumpUntil ([&] {
        return rig.session().getConnectionState() == 0
            && rig.log->countPrefix ("connection lost complete") >= rig.log->countPrefix ("connection made");
    }, 5000));

    // Three ways to start a transfer: one file, several files through the tree's callback, and a
    // local file dropped on the root, whose path is empty.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        { "download", [&] { rig.tab->downloadFile (SourceRig::keys); }, "Connect to a rack server to download files." },
        { "several downloads", [&] { rig.tab->treeComp.callbacks.onDownloadMany ({ SourceRig::keys, SourceRig::mono }); },
          "Connect to a rack server to download files." },
        { "drop on the tree", [&] { rig.tab->treeComp.callbacks.onUploadFile (local.getFullPathName(), ""); },
          "Connect to a rack server to upload files." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        ASSERT_NE (lastDialog(), nullptr);
        EXPECT_EQ (lastDialog()->getTitleLabel().getText(), "Not Connected");
        EXPECT_EQ (lastDialog()->getMessageLabel().getText(), c.message);
        closeAllDialogs();
        // Checked for both directions after each case, since a queued transfer would otherwise
        // begin with the next connection.
        EXPECT_FALSE (rig.files().hasPendingDownloads());
        EXPECT_FALSE (rig.files().hasPendingUploads());
    }
    ASSERT_TRUE (rig.connectWithTree());
    // Reconnecting would start anything that had been kept, and the store would then be busy.
    EXPECT_FALSE (rig.session().isFileStoreBusy());
}

// A new name the store refuses (a home-folder "~", a backslash, a "/")
// tells the user as well as the log, and changes nothing.
TEST (SourceChannels, ARefusedNewNameGetsAnAlert)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open());
    // The callbacks are called directly and skip the rename editor, which turns away some names
    // itself; the refusal tested here is the one behind it.
    auto& tree = rig.tab->treeComp.callbacks;
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* name;
    } cases[] = {
        { "rename to a home folder", [&] { tree.onRename (SourceRig::mono, "~take.wav"); }, "~take.wav" },
        { "rename with a backslash", [&] { tree.onRename (SourceRig::mono, "a\\b.wav"); }, "a\\b.wav" },
        { "new folder with a slash", [&] { tree.onNewFolder ("Songs", "a/b"); }, "a/b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        ASSERT_NE (lastDialog(), nullptr);
        EXPECT_EQ (lastDialog()->getTitleLabel().getText(), "Invalid Name");
        // The text comes from the store's own function, so the dialog and the store agree on the
        // wording; the next check fixes how it begins.
        EXPECT_EQ (lastDialog()->getMessageLabel().getText(), CFSMgr::refusedNameMessage (c.name));
        EXPECT_TRUE (lastDialog()->getMessageLabel().getText().startsWith (juce::String ("\"") + c.name + "\" cannot be used"));
        closeAllDialogs();
    }
    EXPECT_TRUE (rig.files().getNode (SourceRig::mono).isValid());
    // A refusal happens before anything is sent: the server has seen neither a rename nor a new
    // folder.
    EXPECT_TRUE (rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_RENAME).empty());
    EXPECT_TRUE (rig.simulator->recordedMessages (ClientAudio::msg_base::AUDIO_FILE_NEW_DIR).empty());
}
