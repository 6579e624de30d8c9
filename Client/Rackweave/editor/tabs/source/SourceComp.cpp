/*
 * Runs the tab where server files are browsed, transferred and assigned to playback channels. Tree
 * and channel callbacks change the channel assignments, which are mirrored into the session and
 * sent to the server as one configuration, followed by a loop message where needed. Periodic
 * update calls refresh the labels, resend messages held back by a busy file store and move the
 * play head. Play head and loop are fractions of the longest loaded file, so durationMs must be
 * current before they are turned into milliseconds. The channel files, play head and loop are
 * saved on destruction and restored on construction.
 */
#include "SourceComp.h"

#include "CFSMgr.h"
#include "OverlayDialog.h"
#include "Session.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
const juce::Identifier nameId ("name"), stateId ("state"), numChannelsId ("num_channels"), durationId ("duration_ms"),
    sizeId ("size"), createdId ("created_at"), rateId ("sample_rate"), depthId ("bit_depth");

const juce::String uploadFromDawText = "Upload From DAW...";

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Gives the part after the last slash, so "mix/take.wav" becomes "take.wav". A path ending in a
// slash would leave nothing, and then the whole path is returned.
juce::String serverName (const juce::String& path)
{
    const auto part = path.fromLastOccurrenceOf ("/", false, false);
    return part.isEmpty() ? path : part;
}

juce::String localName (const juce::String& path)
{
    const auto separator = juce::File::getSeparatorChar();
    return path.containsChar (separator) ? path.fromLastOccurrenceOf (juce::String::charToString (separator), false, false)
                                         : path;
}
}

SourceComp::SourceComp (rkw::Session& s)
    : session (s),
      standalone (s.isStandaloneProgram())
{
    session.addActionListener (this);
    // The file store may be of another type, in which case fileStore() gives null. The tree then
    // gets no lock and the file actions below do nothing.
    if (auto* files = fileStore())
    {
        files->addActionListener (this);
        treeComp.setTreeLock (files->getLock());
    }

    if (! standalone)
    {
        uploadFromDawButton.setButtonText (uploadFromDawText);
        uploadFromDawButton.setTooltip ("Upload your DAW track audio as a file on the server by clicking this button and "
                                        "playing the section of audio you want to upload.");
        uploadFromDawButton.addListener (this);
        addAndMakeVisible (uploadFromDawButton);

        uploadStatusLabel.setFont (juce::Font (13.0f));
        uploadStatusLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFDC714));
        uploadStatusLabel.setJustificationType (juce::Justification::centredLeft);
        addChildComponent (uploadStatusLabel);

        // The stored choice goes to the session first and then to the toggle without a
        // notification, so restoring it does not run buttonClicked and write the setting again.
        const bool sync = session.getUserSettings().getValue ("syncPlaybackToDaw") == "yes";
        session.setSyncToHost (sync);
        syncToggle.setToggleState (sync, juce::dontSendNotification);
        syncToggle.setButtonText (" Sync server file playback to DAW");
        syncToggle.addListener (this);
        syncToggle.setTooltip ("Syncs the server file playback to the DAW playhead.  If the file was uploaded from the DAW, "
                               "it will play in sync.  Playing track audio with this method uses only the downlink "
                               "connection for improved real time streaming.");
        addAndMakeVisible (syncToggle);
    }

    serverFilesLabel.setText ("Server File System:", juce::dontSendNotification);
    serverFilesLabel.setFont (juce::Font (14.0f));
    serverFilesLabel.setJustificationType (juce::Justification::left);
    serverFilesLabel.setTooltip ("Double-click a file to load it to Ch 1/2.  Hold " + juce::String::charToString (0x2325)
                                 + " (Option) while double-clicking to add it to the next free channel.");
    addAndMakeVisible (serverFilesLabel);

    storageLabel.setFont (juce::Font (12.0f));
    storageLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    storageLabel.setJustificationType (juce::Justification::right);
    addAndMakeVisible (storageLabel);
    addAndMakeVisible (treeComp);

    uploadProgressLabel.setFont (juce::Font (13.0f));
    uploadProgressLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFDC714));
    uploadProgressLabel.setJustificationType (juce::Justification::horizontallyCentred);
    addChildComponent (uploadProgressLabel);

    fileInfoLabel.setFont (juce::Font (14.0f));
    fileInfoLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    fileInfoLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    fileInfoLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (fileInfoLabel);

    clearButton.setButtonText ("Clear");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    // Channels are held by zero-based index, while ChannelComp is constructed with a number
    // starting at 1. The position and loop callbacks are set in the standalone program alone.
    for (int i = 0; i < numChannels; ++i)
    {
        auto channel = std::make_unique<ChannelComp> (i + 1);
        channel->onFileDropped = [this] (int index, const juce::String& path) { loadFileToChannel (index, path); };
        channel->onClear = [this] (int index) { clearChannel (index); };
        channel->onClicked = [this, i] { selectChannel (i); };
        if (standalone)
        {
            channel->onPositionClicked = [this] (float x) {
                // A plain click ends an existing loop. The server is told before the new start
                // position is applied, so playback does not restart with the old loop still set.
                if (playheadComp.hasLoop())
                {
                    setLoopRange (0.0f, 0.0f);
                    sendLoop();
                }
                playheadComp.setVisible (true);
                setPlayheadPosition (x);
                updatePlaybackStart();
            };
            // While the loop is being dragged only the display follows. The session and the server
            // hear of it in onLoopSet, which saves a message for every mouse move.
            channel->onLoopDragged = [this] (float start, float end) {
                setLoopRange (start, end);
                setPlayheadPosition (start);
            };
            channel->onLoopSet = [this] (float start, float end) {
                setLoopRange (start, end);
                setPlayheadPosition (start);
                updatePlaybackStart();
                sendLoop();
            };
        }
        addAndMakeVisible (*channel);
        channels[(size_t) i] = std::move (channel);
    }

    // The overlay uses the channels' own waveform offset, so a fraction lands on the same pixel in
    // both. It is added after the channels and therefore lies in front of them.
    playheadComp.leftMargin = ChannelComp::waveformLeft;
    addChildComponent (playheadComp);
    if (standalone)
        playheadComp.setVisible (true);
    else
        for (int i = 0; i < juce::jmin (hostInputs(), numChannels); ++i)
            channels[(size_t) i]->placeholder = "DAW Channel " + juce::String (i);

    auto& c = treeComp.callbacks;
    c.onMove = [this] (const juce::String& src, const juce::String& folder) {
        if (auto* f = fileStore())
            f->moveEntity (src, folder);
    };
    c.onDelete = [this] (const juce::String& path) {
        if (auto* f = fileStore())
            f->deleteEntity (path);
    };
    c.onRename = [this] (const juce::String& path, const juce::String& name) {
        // The store answers false for a name it refuses, and that is the one case that brings up
        // the alert. With no file store the request is dropped silently.
        if (auto* f = fileStore(); f != nullptr && ! f->renameEntity (path, name))
            showAlert (this, rkw::CFSMgr::refusedNameTitle, rkw::CFSMgr::refusedNameMessage (name), [] (int) {});
    };
    c.onNewFolder = [this] (const juce::String& parent, const juce::String& name) {
        if (auto* f = fileStore(); f != nullptr && ! f->newFolder (parent, name))
            showAlert (this, rkw::CFSMgr::refusedNameTitle, rkw::CFSMgr::refusedNameMessage (name), [] (int) {});
    };
    c.onDuplicate = [this] (const juce::String& path) {
        if (auto* f = fileStore())
            f->duplicateEntity (path);
    };
    c.onDoubleClick = [this] (const juce::String& path, bool alt) { loadFileToChannel (nextFreeChannel (path, alt), path); };
    c.isInUse = [this] (const juce::String& path) { return isFileInUse (path); };
    c.onUploadFile = [this] (const juce::String& local, const juce::String& folder) { uploadLocalFile (local, folder); };
    c.onDownload = [this] (const juce::String& path) { downloadFile (path); };
    c.onUploadInto = [this] (const juce::String& folder) { openLocalBrowser (folder); };
    c.onCancelUpload = [this] (const juce::String& path) {
        if (auto* f = fileStore())
            f->cancelUpload (path);
    };
    c.onDeleteMany = [this] (const std::vector<juce::String>& paths) { confirmDeleteFiles (paths); };
    c.onDownloadMany = [this] (const std::vector<juce::String>& paths) {
        // The connection is checked once for the whole selection, so being offline gives one alert
        // and not one per file.
        if (auto* f = fileStore(); f != nullptr && connectedFor ("download files"))
            for (auto& p : paths)
                f->queueDownload (p);
    };
    localBrowser.onFileSelected = [this] (const juce::String& local) { uploadLocalFile (local, uploadTargetFolder, true); };
    addChildComponent (localBrowser);

    // This comes last because restoring fills the channels and moves the play head, which must
    // already be set up. The result tells saveState whether it may replace the stored state.
    stateRestored = restoreState();
}

SourceComp::~SourceComp()
{
    // The state is taken first, while the channels and the session can still be read.
    saveState();
    // Nobody watches a delivery once the tab is gone; a stream still running
    // hands its own end to the session's time-out.
    if (session.getLiveUpload() == nullptr)
        session.endLiveUploadDelivery ("editor closed");
    session.removeActionListener (this);
    if (auto* files = fileStore())
        files->removeActionListener (this);
    uploadFromDawButton.removeListener (this);
    syncToggle.removeListener (this);
    clearButton.removeListener (this);
}

rkw::CFSMgr* SourceComp::fileStore() const
{
    return dynamic_cast<rkw::CFSMgr*> (&session.getFileStore());
}

int SourceComp::hostInputs() const
{
    return session.getNumInputChannels();
}

juce::String SourceComp::getChannelFile (int index) const
{
    return index >= 0 && index < numChannels ? channels[(size_t) index]->fileName : juce::String();
}

//==============================================================================
void SourceComp::update (int mode)
{
    // Mode 1 refreshes everything that depends on the file store and the uploads, while mode 2
    // only moves the play head. Other values do nothing.
    if (mode == 1)
    {
        updateUploadFromDaw();
        updateUploadCounter();
        if (auto* files = fileStore())
            treeComp.setTree (files->getTree());
        updateStorageLabel();
        treeComp.refresh();
        updateFileInfo();
        // A configuration dropped while the store was busy goes now.
        if ((configPending || loopPending) && ! session.isFileStoreBusy())
        {
            // The configuration goes before the loop. If no loaded file has a duration,
            // sendChannelConfig sends the cleared loop itself and resets loopPending, so the test
            // below does not send it twice.
            if (configPending)
                sendChannelConfig();
            if (loopPending)
                sendLoop();
        }
    }
    else if (mode == 2)
        updatePlayPosition();
}

void SourceComp::actionListenerCallback (const juce::String& message)
{
    // The session and the file store both report here, and the message text alone tells the events
    // apart. After a bounce the channel configuration is sent again from the channels as they
    // stand.
    if (message == rkw::Session::serverDisconnectedMessage)
        clearOnDisconnect();
    else if (message == rkw::Session::postBounceRestoreMessage)
        sendChannelConfig();
    else if (message == rkw::CFSMgr::fileTreeUpdatedMessage)
        updateStorageLabel();
}

void SourceComp::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        // Clearing only changes local state, so the configuration must follow to tell the server.
        // That call also finds no duration left and thereby resets the play head and the loop.
        clearAllChannels();
        sendChannelConfig();
        selectedChannel = 0;
        resized();
        repaint();
    }
    else if (button == &syncToggle)
    {
        const bool on = syncToggle.getToggleState();
        session.getUserSettings().setValue ("syncPlaybackToDaw", on ? "yes" : "no");
        session.setSyncToHost (on);
    }
    else if (button == &uploadFromDawButton)
        pressUploadFromDaw();
}

//==============================================================================
void SourceComp::resized()
{
    const int W = getWidth(), H = getHeight();
    serverFilesLabel.setBounds (30, 20, 170, 20);
    storageLabel.setBounds (200, 20, 80, 20);
    treeComp.setBounds (30, 45, 270, 500);
    uploadProgressLabel.setBounds (30, 550, 270, 20);
    fileInfoLabel.setBounds (30, 575, 270, 80);
    uploadStatusLabel.setBounds (75, 665, 250, 30);
    uploadFromDawButton.setBounds (75, 700, 160, 30);
    syncToggle.setBounds (45, 745, 300, 20);
    clearButton.setBounds (W - 100, 0, 60, 30);
    localBrowser.setBounds (30, 45, 470, 500);

    // Channels share the height left after 74 pixels. Those holding the selected file get double
    // height and the rest divide what remains. With a height of 874 and 8 channels the base is
    // 100, and a selected stereo file gives its two channels 200 each and the other six (800 -
    // 400) / 6 = 66.
    const int usable = H - 74;
    const int base = usable / numChannels;
    int k = 0;
    juce::String selectedFile;
    if (selectedChannel >= 0 && selectedChannel < numChannels)
    {
        selectedFile = channels[(size_t) selectedChannel]->fileName;
        if (selectedFile.isNotEmpty())
            for (auto& c : channels)
                k += c->fileName == selectedFile ? 1 : 0;
    }
    int otherHeight = base;
    bool doubled = k > 0 && k < numChannels;
    if (doubled)
    {
        // If the selected file fills so many channels that the others would get less than one
        // pixel, the heights stay equal. With 8 channels of 100, four doubled ones use all 800
        // pixels and leave 0.
        otherHeight = (usable - k * 2 * base) / (numChannels - k);
        if (otherHeight < 1)
            doubled = false;
    }
    int y = 44;
    for (auto& c : channels)
    {
        const int h = ! doubled ? base : (c->fileName == selectedFile ? 2 * base : otherHeight);
        c->setBounds (310, y, W - 350, h);
        c->setVisible (true);
        y += h;
    }
    // The overlay begins 8 pixels above the first channel. This is the height of the triangular
    // head, so the vertical lines start exactly at the channel's top edge.
    const int top = channels.front()->getY() - 8;
    playheadComp.setBounds (310, top, W - 350, channels.back()->getBottom() + 4 - top);
}

// Hides the seam between neighbouring channels that hold the same file, so they read as one block.
// For a channel at y 44 with height 100 the black strip covers y 140 to 144, across the edge at
// 144. It has to be painted after the children or they would cover it.
void SourceComp::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    for (int i = 0; i < numChannels - 1; ++i)
    {
        const auto& a = *channels[(size_t) i];
        if (a.fileName.isNotEmpty() && a.fileName == channels[(size_t) i + 1]->fileName)
        {
            const auto b = a.getBounds();
            g.fillRect (b.getX() + 51, b.getY() + b.getHeight() - 4, b.getWidth() - 52, 5);
        }
    }
}

//==============================================================================
void SourceComp::setChannelEntry (int index, const juce::String& path)
{
    // Keeps the session's view of a channel in step with the component. An empty path marks the
    // channel as not fed by a file.
    session.setFileSourceChannel (index, path.isNotEmpty());
    // The list is filled to full length first, because setting an index beyond the end of a
    // StringArray appends instead, and names would no longer line up with their channels.
    if (session.channelNames.size() != numChannels)
    {
        session.channelNames.clear();
        for (int i = 0; i < numChannels; ++i)
            session.channelNames.add ({});
    }
    session.channelNames.set (index, path);
}

// Empties the channels that hold this file, so a stereo file never stays behind by half. Callers
// pass a copy of the name, not a reference to a channel's fileName, since the loop clears channels
// while it still compares. Sending the new configuration is left to the caller.
void SourceComp::clearChannelsHolding (const juce::String& path)
{
    for (int i = 0; i < numChannels; ++i)
        if (channels[(size_t) i]->fileName == path)
        {
            channels[(size_t) i]->clear();
            setChannelEntry (i, {});
        }
}

// Puts a file on channel start, and on the next one too if it is stereo. All checks come before
// the first change, so a refused load leaves the channels as they were. The lock is held just for
// the tree lookup.
void SourceComp::loadFileToChannel (int start, const juce::String& path)
{
    auto* files = fileStore();
    if (files == nullptr || start < 0 || start >= numChannels || path.isEmpty())
        return;
    int n = 1;
    {
        const juce::ScopedLock l (files->getLock());
        const auto node = rkw::CFSMgr::findNode (files->getTree(), path);
        if (! node.isValid())
            return;
        n = channelsToLoad (node);
    }
    if (n == 0)
    {
        juce::Logger::writeToLog (" ERROR, source, file with no usable channel count not loaded: " + path);
        showAlert (this, "Unable to Load File",
                   quoted (serverName (path)) + " cannot be played: the server gives it no usable channel count.",
                   [] (int) {});
        return;
    }
    // A stereo file needs a second channel after start, which the last channel does not have.
    if (n == 2 && start == numChannels - 1)
        return;
    // Without peaks for the channels to be filled nothing is loaded, which also keeps the accesses
    // to peaks.channels[0] and [1] in range.
    const auto peaks = files->getPeaks (path);
    if (peaks.getNumChannels() < n)
        return;

    // A file that is displaced leaves all its channels, not just the ones being overwritten. If a
    // stereo file sits on channels 0 and 1 and a mono file is loaded to 1, channel 0 is emptied as
    // well. Channels that already hold the same path are left alone.
    for (int c = start; c < juce::jmin (numChannels, start + n); ++c)
    {
        const auto other = channels[(size_t) c]->fileName;
        if (other.isNotEmpty() && other != path)
            clearChannelsHolding (other);
    }
    const auto colour = colourForFile (path);
    channels[(size_t) start]->setFile (path, true);
    channels[(size_t) start]->setPeaks (peaks.channels[0], colour);
    setChannelEntry (start, path);
    if (n == 2)
    {
        channels[(size_t) start + 1]->setFile (path, false);
        channels[(size_t) start + 1]->setPeaks (peaks.channels[1], colour);
        setChannelEntry (start + 1, path);
    }
    // The order matters here: lengths and configuration are worked out from the channel files set
    // above, and resized reads selectedChannel to decide which channels are doubled.
    updateRelativeLengths();
    sendChannelConfig();
    selectedChannel = start;
    resized();
    repaint();
}

// Returns how many channels the file takes: 2 for stereo, 1 for any other valid count, and 0 if it
// cannot be played. A missing property counts as mono. So "2" gives 2, "6" gives 1, and "0", "-1"
// and "2.0" give 0.
int SourceComp::channelsToLoad (const juce::ValueTree& node)
{
    if (! node.hasProperty (numChannelsId))
        return 1;
    // The server's text: a positive whole number, else the file cannot play.
    const auto text = node[numChannelsId].toString().trim();
    // Six digits at most keep the number well inside the range of an int before it is converted.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 6 || text.getIntValue() < 1)
        return 0;
    return text.getIntValue() == 2 ? 2 : 1;
}

// Finds the start channel for a double-click. Without the modifier that is channel 0, whose file
// is replaced. With it, the first empty channel is taken, or for stereo the first two empty
// neighbours. If nothing fits the answer is again 0.
int SourceComp::nextFreeChannel (const juce::String& path, bool toNextFree) const
{
    if (! toNextFree)
        return 0;
    int n = 1;
    if (auto* files = fileStore())
    {
        const juce::ScopedLock l (files->getLock());
        const auto node = rkw::CFSMgr::findNode (files->getTree(), path);
        if (node.isValid())
            n = channelsToLoad (node);
    }
    // A stereo search stops one channel early, so the look at c + 1 stays inside the array.
    const int last = n == 2 ? numChannels - 2 : numChannels - 1;
    for (int c = 0; c <= last; ++c)
        if (channels[(size_t) c]->fileName.isEmpty() && (n != 2 || channels[(size_t) c + 1]->fileName.isEmpty()))
            return c;
    return 0;
}

// Clears the whole file and not just the given channel, so both halves of a stereo file go
// together.
void SourceComp::clearChannel (int index)
{
    if (index < 0 || index >= numChannels)
        return;
    const auto path = channels[(size_t) index]->fileName;
    if (path.isEmpty())
        return;
    clearChannelsHolding (path);
    updateRelativeLengths();
    sendChannelConfig();
    resized();
    repaint();
}

void SourceComp::clearAllChannels()
{
    for (int i = 0; i < numChannels; ++i)
    {
        channels[(size_t) i]->clear();
        setChannelEntry (i, {});
    }
    // With no file loaded the colours can start over, so the next file gets the first hue again.
    fileColours.clear();
    colourCount = 0;
}

// Sends the complete channel list, one entry per channel in order, so the position in the message
// identifies the channel. A file takes precedence over a DAW input on the same channel, and the
// standalone program has no DAW inputs to offer.
void SourceComp::sendChannelConfig()
{
    session.reset (true);
    auto envelope = rkw::makeEnvelope (ClientAudio::msg_base::CHANNEL_CONFIG);
    auto* config = envelope->mutable_channel_config();
    const int inputs = standalone ? 0 : hostInputs();
    juce::StringArray paths;
    for (int i = 0; i < numChannels; ++i)
    {
        auto* source = config->add_channels();
        const auto& path = channels[(size_t) i]->fileName;
        paths.add (path);
        if (path.isNotEmpty())
        {
            source->set_source_type (ClientAudio::msg_channel_source::FILE);
            source->set_file_name (path.toStdString());
        }
        else if (i < inputs)
        {
            source->set_source_type (ClientAudio::msg_channel_source::DAW);
            source->set_input_channel (i);
        }
        else
            source->set_source_type (ClientAudio::msg_channel_source::NONE);
    }
    // The session drops it while the file store is busy; it goes again once idle.
    configPending = session.isFileStoreBusy();
    session.queueMessage (envelope);
    session.setChannelFileNames (paths);
    // The duration is worked out last, because with nothing playable it sends a loop reset, which
    // should follow the configuration.
    updateDuration();
}

// Converts the loop from fractions to milliseconds: with a duration of 60000, a loop from 0.25 to
// 0.5 is sent as 15000 to 30000. Without a loop or a known duration both ends are sent as -1.
void SourceComp::sendLoop()
{
    auto envelope = rkw::makeEnvelope (ClientAudio::msg_base::SET_LOOP);
    auto* loop = envelope->mutable_set_loop();
    if (playheadComp.hasLoop() && durationMs > 0.0)
    {
        loop->set_loop_start_ms ((double) playheadComp.loopStart * durationMs);
        loop->set_loop_end_ms ((double) playheadComp.loopEnd * durationMs);
    }
    else
    {
        loop->set_loop_start_ms (-1.0);
        loop->set_loop_end_ms (-1.0);
    }
    loopPending = session.isFileStoreBusy();
    session.queueMessage (envelope);
}

// Returns -1 if the file is not in the tree, and 0 if it is there without a duration.
// updateRelativeLengths relies on the difference to skip channels without a known file.
juce::int64 SourceComp::durationOf (const juce::String& path) const
{
    auto* files = fileStore();
    if (files == nullptr)
        return -1;
    const juce::ScopedLock l (files->getLock());
    const auto node = rkw::CFSMgr::findNode (files->getTree(), path);
    return node.isValid() ? (juce::int64) node[durationId] : -1;
}

// Takes the longest loaded file as the time that the full width stands for. The -1 of an unknown
// file cannot win against the starting value of 0.
void SourceComp::updateDuration()
{
    durationMs = 0.0;
    for (auto& c : channels)
        if (c->fileName.isNotEmpty())
            durationMs = juce::jmax (durationMs, (double) durationOf (c->fileName));
    // With no duration, fractions have no meaning in milliseconds, so play head, loop and start
    // time all go back to zero. sendLoop then sends -1 for both ends.
    if (durationMs <= 0.0)
    {
        durationMs = 0.0;
        setPlayheadPosition (0.0f);
        if (playheadComp.hasLoop())
            setLoopRange (0.0f, 0.0f);
        session.setStandaloneStartMs (0.0);
        sendLoop();
    }
}

// Scales the waveforms to a shared time axis: next to a 60 second file, a 30 second file gets a
// widthScale of 0.5. If no length is known the scales stay as they are, which also avoids dividing
// by zero.
void SourceComp::updateRelativeLengths()
{
    juce::int64 longest = 0;
    std::array<juce::int64, numChannels> lengths {};
    for (int i = 0; i < numChannels; ++i)
    {
        lengths[(size_t) i] = channels[(size_t) i]->fileName.isNotEmpty() ? durationOf (channels[(size_t) i]->fileName) : -1;
        longest = juce::jmax (longest, lengths[(size_t) i]);
    }
    if (longest <= 0)
        return;
    for (int i = 0; i < numChannels; ++i)
        if (lengths[(size_t) i] >= 0)
        {
            channels[(size_t) i]->widthScale = (float) ((double) lengths[(size_t) i] / (double) longest);
            channels[(size_t) i]->repaint();
        }
}

// A file keeps its colour until the map is cleared, so loading it again looks the same. New files
// step the hue by 0.618034 of a turn and keep the fraction: 0, 0.618, 0.236, 0.854. Neighbouring
// colours thus stay far apart without the number of files being known.
juce::Colour SourceComp::colourForFile (const juce::String& path)
{
    if (auto it = fileColours.find (path); it != fileColours.end())
        return it->second;
    const float turn = (float) colourCount * 0.618034f;
    const auto colour = juce::Colour (turn - std::floor (turn), 0.7f, 0.9f, (juce::uint8) 255);
    fileColours[path] = colour;
    ++colourCount;
    return colour;
}

void SourceComp::selectChannel (int index)
{
    if (index < 0 || index >= numChannels)
        return;
    const auto& path = channels[(size_t) index]->fileName;
    if (path.isEmpty())
        return;
    // Selection works by file, so clicking the other half of the selected stereo file changes
    // nothing and costs no new layout.
    if (selectedChannel < 0 || selectedChannel >= numChannels || channels[(size_t) selectedChannel]->fileName != path)
    {
        selectedChannel = index;
        resized();
        repaint();
    }
}

// The path may also be a folder, which is in use if a loaded file lies below it. The added slash
// keeps "drums" from matching "drums2/kick.wav".
bool SourceComp::isFileInUse (const juce::String& path) const
{
    for (auto& c : channels)
        if (c->fileName.isNotEmpty() && (c->fileName == path || c->fileName.startsWith (path + "/")))
            return true;
    return false;
}

//==============================================================================
void SourceComp::setPlayheadPosition (float position)
{
    playheadComp.setPlayhead (position);
    playhead = position;
}

void SourceComp::setLoopRange (float start, float end)
{
    playheadComp.setLoop (start, end);
}

// Makes the play head the new start time. If playback is running it is stopped and started again
// after 100 ms, so that it picks up the new start.
void SourceComp::updatePlaybackStart()
{
    if (durationMs <= 0.0)
        return;
    session.setStandaloneStartMs ((double) playheadComp.playhead * durationMs);
    if (session.isStandalonePlaying())
    {
        session.reset (true);
        session.setStandalonePlaying (false);
        juce::WeakReference<SourceComp> self (this);
        juce::Timer::callAfterDelay (100, [self] {
            // The component may be gone by the time the delay ends, hence the weak reference. If
            // playback was started again in the meantime it is left alone.
            if (auto* comp = self.get(); comp != nullptr && ! comp->session.isStandalonePlaying())
            {
                comp->session.reset (true);
                comp->session.setStandalonePlaying (true);
            }
        });
    }
}

void SourceComp::updatePlayPosition()
{
    if (durationMs <= 0.0)
        return;
    // The session counts playing time from zero, so the start time is added to get the place in
    // the file.
    const double position = (double) session.getPlayPositionMs() + session.getStandaloneStartMs();
    // At the loop end the counter goes back to zero, and later positions count from the start time
    // again, which onLoopSet has put at the loop start. With a loop from 15000 to 30000 ms the
    // counter is reset once it reaches 15000.
    if (playheadComp.hasLoop() && position >= (double) playheadComp.loopEnd * durationMs)
        session.resetPlayPositionMs();
    setPlayheadPosition ((float) juce::jlimit (0.0, 1.0, position / durationMs));
}

// Empties the tab without sending anything. The pending flags are dropped too, otherwise the next
// update would send a configuration that belongs to the lost connection.
void SourceComp::clearOnDisconnect()
{
    for (auto& c : channels)
        c->clear();
    fileColours.clear();
    colourCount = 0;
    setPlayheadPosition (0.0f);
    if (playheadComp.hasLoop())
    {
        playheadComp.loopStart = playheadComp.loopEnd = 0.0f;
        playheadComp.repaint();
    }
    playheadComp.setVisible (standalone);
    durationMs = 0.0;
    // Lets saveState write the now empty channels over the stored state, even if an earlier
    // restore had found none of its files.
    stateRestored = true;
    configPending = loopPending = false;
    storageLabel.setText ({}, juce::dontSendNotification);
    for (int i = 0; i < numChannels; ++i)
        setChannelEntry (i, {});
    selectedChannel = 0;
    resized();
    repaint();
}

//==============================================================================
void SourceComp::pressUploadFromDaw()
{
    // While a live upload exists the button cancels it. Progress and name are read before the
    // stream is ended, because they decide afterwards whether the partly sent file is deleted on
    // the server.
    if (auto* upload = session.getLiveUpload())
    {
        const bool begun = upload->hasStarted() && ! upload->hasFinished();
        const auto name = upload->getFileName();
        session.finishAudioStreamSend();
        if (begun)
            if (auto* f = fileStore())
                f->deleteEntity (name);
        // With the name gone, updateUploadFromDaw does not take the cancelled upload for a
        // delivery it has to watch.
        session.clearLiveUploadName();
        updateUploadFromDaw();
        return;
    }
    session.startAudioStreamSend();
    updateUploadFromDaw();
}

// Derives the progress from how far the send queue has shrunk since the stream ended: 200 entries
// then and 50 now give 75%. It stops at 99, since an empty queue does not yet show that the file
// has arrived. A start count of zero gives text without a percentage, which avoids the division.
juce::String SourceComp::deliveryText (int queuedAtEnd, int queuedNow)
{
    if (queuedAtEnd <= 0)
        return "Sending audio to server...";
    const int percent = juce::jmin (juce::jmax (queuedAtEnd - queuedNow, 0) * 100 / queuedAtEnd, 99);
    return "Sending audio to server: " + juce::String (percent) + "%";
}

// Goes through three stages: a live upload that waits for playback to start or stop, then a
// delivery that is watched by its file name, and finally idle. It is driven by update, so each
// call works out the stage afresh from the session.
void SourceComp::updateUploadFromDaw()
{
    if (standalone)
        return;
    if (auto* upload = session.getLiveUpload())
    {
        uploadFromDawButton.setButtonText ("Cancel");
        if (! upload->hasFinished())
        {
            uploadStatusLabel.setText (upload->hasStarted() ? "Stop playback to finish..." : "Start playback to begin...",
                                       juce::dontSendNotification);
            uploadStatusLabel.setVisible (true);
        }
        return;
    }
    const auto watched = session.getLiveUploadName();
    if (watched.isNotEmpty())
    {
        bool delivered = false;
        if (auto* files = fileStore())
        {
            const auto node = files->getNode (watched);
            const juce::ScopedLock l (files->getLock());
            // The file counts as delivered once the tree shows a size or a duration for it. The
            // mere presence of the node is not enough.
            delivered = node.isValid() && ((juce::int64) node[sizeId] > 0 || (juce::int64) node[durationId] > 0);
        }
        if (delivered)
        {
            session.clearLiveUploadName();
            uploadStatusLabel.setVisible (false);
            uploadFromDawButton.setButtonText (uploadFromDawText);
            return;
        }
        auto sender = session.getSender();
        const int queued = sender != nullptr ? sender->countQueuedFileData() : 0;
        uploadStatusLabel.setText (deliveryText (session.getLiveUploadPendingCount(), queued), juce::dontSendNotification);
        uploadStatusLabel.setVisible (true);
        uploadFromDawButton.setButtonText (uploadFromDawText);
        return;
    }
    if (uploadStatusLabel.isVisible())
    {
        uploadStatusLabel.setVisible (false);
        uploadFromDawButton.setButtonText (uploadFromDawText);
    }
}

// Names the file being worked on, which is one more than those done: 2 of 5 done reads "Uploading
// file 3 of 5". The minimum keeps it from reading 6 of 5 at the end.
juce::String SourceComp::uploadCounterText (int total, int done)
{
    return "Uploading file " + juce::String (juce::jmin (total, done + 1)) + " of " + juce::String (total);
}

void SourceComp::updateUploadCounter()
{
    auto* files = fileStore();
    const auto counters = files != nullptr ? files->getCounters() : rkw::CFSMgr::Counters {};
    // A single upload shows no counter, as "1 of 1" would tell the user nothing.
    if (counters.uploadsQueued > 1)
    {
        uploadProgressLabel.setText (uploadCounterText (counters.uploadsQueued, counters.uploadsDone),
                                     juce::dontSendNotification);
        uploadProgressLabel.setVisible (true);
    }
    else if (uploadProgressLabel.isVisible())
        uploadProgressLabel.setVisible (false);
}

juce::String SourceComp::storageText (juce::int64 bytes)
{
    // From 1024 * 1024 bytes on the text switches to megabytes with one decimal, so 1572864 bytes
    // read "1.5 MB". An empty store leaves the label blank.
    if (bytes >= 1048576)
        return juce::String ((double) bytes / 1048576.0, 1) + " MB";
    if (bytes <= 0)
        return {};
    // Whole kilobytes: the general number format would print 9.76562.
    return juce::String (juce::roundToInt ((double) bytes / 1024.0)) + " KB";
}

// Unlike storageText, this always returns text, so a file without a size reads "Size: 0 KB".
juce::String SourceComp::sizeText (juce::int64 bytes)
{
    if (bytes < 1048576)
        return "Size: " + juce::String (juce::roundToInt ((double) bytes / 1024.0)) + " KB";
    return "Size: " + juce::String ((double) bytes / 1048576.0, 1) + " MB";
}

void SourceComp::updateStorageLabel()
{
    auto* files = fileStore();
    storageLabel.setText (storageText (files != nullptr ? files->getTotalSize() : 0), juce::dontSendNotification);
}

juce::String SourceComp::dateText (const juce::Time& t)
{
    static const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const int day = t.getDayOfMonth();
    // The days ending in 1, 2 or 3 are listed one by one, so that 11, 12 and 13 fall through to
    // "th".
    const char* suffix = (day == 1 || day == 21 || day == 31) ? "st"
                       : (day == 2 || day == 22)              ? "nd"
                       : (day == 3 || day == 23)              ? "rd"
                                                              : "th";
    return juce::String (months[t.getMonth()]) + " " + juce::String (day) + suffix + ", " + juce::String (t.getYear()) + " "
         + juce::String::formatted ("%02d:%02d:%02d", t.getHours(), t.getMinutes(), t.getSeconds());
}

// Returns nothing for folders, invalid nodes and files still uploading, which blanks the info box.
// Properties that are missing read as 0. The caller holds the tree lock, since the parents are
// walked as well.
juce::String SourceComp::fileInfoText (const juce::ValueTree& node)
{
    if (! node.isValid() || node.getType().toString() != "file" || node[stateId].toString() == "uploading")
        return {};
    juce::StringArray lines;
    lines.add (node[nameId].toString());
    const auto created = (juce::int64) node[createdId];
    if (created >= 1)
    {
        bool inBounces = false;
        // Looks through all ancestors, so a file in a subfolder of "Bounces" is also shown as
        // created and not as uploaded.
        for (auto p = node.getParent(); p.isValid(); p = p.getParent())
            inBounces = inBounces || p[nameId].toString() == "Bounces";
        lines.add ((inBounces ? "Created: " : "Uploaded: ") + dateText (juce::Time (created)));
    }
    const auto ms = (juce::int64) node[durationId];
    // Hours are shown only if there are any: 3725000 ms gives 1, 2 and 5 and reads "Dur: 1:02:05",
    // while 65000 ms reads "Dur: 1:05".
    const int h = (int) (ms / 3600000), m = (int) ((ms / 60000) % 60), s = (int) ((ms / 1000) % 60);
    const auto duration = h == 0 ? juce::String::formatted ("Dur: %d:%02d", m, s)
                                 : juce::String::formatted ("Dur: %d:%02d:%02d", h, m, s);
    lines.add (duration + "  |  " + sizeText ((juce::int64) node[sizeId]));
    const int rate = (int) node[rateId];
    const auto rateText = rate < 1000 ? juce::String (rate) + " Hz" : juce::String ((double) rate / 1000.0, 1) + " kHz";
    lines.add (rateText + "  |  " + juce::String ((int) node[depthId]) + "-bit  |  " + juce::String ((int) node[numChannelsId])
               + " ch");
    return lines.joinIntoString ("\n");
}

void SourceComp::updateFileInfo()
{
    juce::String text;
    if (auto* files = fileStore())
    {
        const juce::ScopedLock l (files->getLock());
        text = fileInfoText (treeComp.getSelectedNode());
    }
    if (text != fileInfoLabel.getText())
        fileInfoLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
bool SourceComp::checkReadable (const juce::String& localPath)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (localPath)));
    if (reader != nullptr)
        return true;
    showAlert (this, "Unable to Read File", "Unable to read " + quoted (localName (localPath)) + ".", [] (int) {});
    return false;
}

void SourceComp::uploadLocalFile (const juce::String& localPath, const juce::String& folder, bool fromBrowser)
{
    auto* files = fileStore();
    // The checks run from left to right and stop at the first failure, so the user sees at most
    // one alert, and the file is not opened while offline.
    if (files == nullptr || ! connectedFor ("upload files") || ! checkReadable (localPath))
        return;
    // The folder is remembered as soon as the file passes the checks, even if the user then
    // declines to overwrite.
    if (fromBrowser)
        session.getUserSettings().setValue ("sourceWavDir", juce::File (localPath).getParentDirectory().getFullPathName());
    const auto name = localName (localPath);
    const auto target = folder.isNotEmpty() ? folder + "/" + name : name;
    bool exists = false;
    {
        const juce::ScopedLock l (files->getLock());
        exists = rkw::CFSMgr::findNode (files->getTree(), target).isValid();
    }
    if (! exists)
    {
        files->queueUpload (juce::File (localPath), target);
        return;
    }
    juce::WeakReference<SourceComp> self (this);
    // The answer comes later through a callback, so the paths are captured by value, the component
    // through a weak reference, and the file store is fetched again.
    showChoice (this, "Overwrite File", "Are you sure you want to overwrite " + quoted (name) + " on the server?",
                "Overwrite", "Cancel", [self, localPath, target] (bool yes) {
                    if (auto* comp = self.get(); comp != nullptr && yes)
                        if (auto* f = comp->fileStore())
                            f->queueUpload (juce::File (localPath), target);
                });
}

void SourceComp::openLocalBrowser (const juce::String& folder)
{
    // The browser reports only the local file, so the target folder is kept here until
    // onFileSelected needs it.
    uploadTargetFolder = folder;
    const auto stored = session.getUserSettings().getValue ("sourceWavDir");
    // A juce::File should be built from an absolute path, so any other stored value gives an empty
    // File instead.
    localBrowser.show (juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File());
    localBrowser.toFront (false);
}

// Returns true without a file store, so callers test for null themselves. If transfers are not
// possible it shows the alert, and the caller just has to return.
bool SourceComp::connectedFor (const juce::String& what)
{
    auto* files = fileStore();
    if (files == nullptr || files->canTransfer())
        return true;
    showAlert (this, rkw::CFSMgr::notConnectedTitle, rkw::CFSMgr::notConnectedMessage (what), [] (int) {});
    return false;
}

void SourceComp::downloadFile (const juce::String& path)
{
    auto* files = fileStore();
    if (files == nullptr || ! connectedFor ("download files"))
        return;
    const auto name = serverName (path);
    // Only the last part of the server path counts locally: for "mix/take.wav" the question is
    // whether take.wav exists in the download folder.
    const auto local = files->getDownloadFolder().getChildFile (name);
    if (! local.existsAsFile())
    {
        files->queueDownload (path);
        return;
    }
    juce::WeakReference<SourceComp> self (this);
    showChoice (this, "Overwrite File", "Are you sure you want to overwrite " + quoted (name) + " locally?", "Overwrite",
                "Cancel", [self, path] (bool yes) {
                    if (auto* comp = self.get(); comp != nullptr && yes)
                        if (auto* f = comp->fileStore())
                            f->queueDownload (path);
                });
}

// The list is copied into the callback, because the reference passed in may no longer be valid
// when the user answers.
void SourceComp::confirmDeleteFiles (const std::vector<juce::String>& paths)
{
    juce::WeakReference<SourceComp> self (this);
    showChoice (this, "Delete Files", "Are you sure you want to delete " + juce::String ((int) paths.size()) + " files?",
                "Delete", "Cancel", [self, paths] (bool yes) {
                    if (auto* comp = self.get(); comp != nullptr && yes)
                        if (auto* f = comp->fileStore())
                            for (auto& p : paths)
                                f->deleteEntity (p);
                });
}

//==============================================================================
void SourceComp::saveState()
{
    auto& top = session.getEditorState();
    bool anyLoaded = false;
    for (auto& c : channels)
        anyLoaded = anyLoaded || c->fileName.isNotEmpty();
    // If nothing is loaded because the restore found none of its files, the stored state is kept.
    // Writing now would replace it with an empty one and lose the user's channels.
    if (! anyLoaded && ! stateRestored)
        return;
    // Runs backwards because removing a child shifts the indexes of those after it. The old
    // element must go, as restoreState reads just the first one with this tag.
    for (int i = top.getNumChildElements(); --i >= 0;)
        if (top.getChildElement (i)->hasTagName ("SourceComp"))
            top.removeChildElement (top.getChildElement (i), true);
    auto* state = top.createNewChildElement ("SourceComp");
    state->setAttribute ("playhead", (double) playheadComp.playhead);
    state->setAttribute ("loop_start", (double) playheadComp.loopStart);
    state->setAttribute ("loop_end", (double) playheadComp.loopEnd);
    for (int i = 0; i < numChannels; ++i)
        if (channels[(size_t) i]->fileName.isNotEmpty())
        {
            auto* entry = state->createNewChildElement ("Channel");
            entry->setAttribute ("index", i);
            entry->setAttribute ("file", channels[(size_t) i]->fileName);
        }
}

// Refills the channels from the stored state, skipping entries with a bad index or a file that is
// no longer in the tree. It returns false only if there were usable entries and none was found,
// for instance when there is no file store. One file found is enough for true.
bool SourceComp::restoreState()
{
    auto& top = session.getEditorState();
    const juce::XmlElement* state = nullptr;
    for (auto* child : top.getChildIterator())
        if (child->hasTagName ("SourceComp"))
        {
            state = child;
            break;
        }
    if (state == nullptr)
        return true;
    auto* files = fileStore();
    int entries = 0, found = 0;
    for (auto* entry : state->getChildIterator())
    {
        if (entry->getTagName() != "Channel")
            continue;
        const int p = entry->getIntAttribute ("index", -1);
        const auto f = entry->getStringAttribute ("file");
        if (p < 0 || p >= numChannels || f.isEmpty())
            continue;
        ++entries;
        if (files == nullptr)
            continue;
        {
            const juce::ScopedLock l (files->getLock());
            if (! rkw::CFSMgr::findNode (files->getTree(), f).isValid())
                continue;
        }
        ++found;
        const auto colour = colourForFile (f);
        // A channel counts as the second half if the one before it already holds the same file.
        // This relies on the entries being in ascending order, as saveState writes them.
        const bool second = p >= 1 && channels[(size_t) p - 1]->fileName == f;
        channels[(size_t) p]->setFile (f, ! second);
        setChannelEntry (p, f);
        const auto peaks = files->getPeaks (f);
        if (peaks.getNumChannels() > 0)
            channels[(size_t) p]->setPeaks (peaks.channels[(size_t) (second ? juce::jmin (peaks.getNumChannels() - 1, 1) : 0)],
                                            colour);
    }
    if (entries > 0 && found == 0)
        return false;
    if (standalone)
    {
        // Play head and loop are set before updateDuration, which resets both if the restored
        // files have no known duration.
        setPlayheadPosition ((float) state->getDoubleAttribute ("playhead", 0.0));
        const auto start = (float) state->getDoubleAttribute ("loop_start", 0.0);
        const auto end = (float) state->getDoubleAttribute ("loop_end", 0.0);
        if (start < end)
            setLoopRange (start, end);
    }
    updateRelativeLengths();
    updateDuration();
    return true;
}
