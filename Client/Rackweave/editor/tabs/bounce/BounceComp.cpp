/*
 * Takes an offline bounce from its options to the downloaded result by polling, without waiting
 * for the server. A start notes the time and the completion count, then sends the request; later
 * calls of update see the run begin and end, notice the changed count and let autoDownload queue
 * the new results. The order inside a refresh matters, because later steps use what earlier ones
 * have just changed: folder, rows, downloads, preview, source items, loaded files, estimate,
 * button state. Option changes go straight to the user settings, which loadOptions reads at
 * construction.
 */
#include "BounceComp.h"

#include "BounceEstimate.h"
#include "CFSMgr.h"
#include "LogText.h"
#include "OverlayDialog.h"
#include "SafeServerPath.h"
#include "Session.h"

#include <utility>

namespace
{
const juce::Identifier nameId ("name");
const juce::Identifier sizeId ("size");
const juce::Identifier createdAtId ("created_at");
const juce::Identifier durationId ("duration_ms");
const juce::Identifier numChannelsId ("num_channels");
const juce::Identifier dirType ("dir");

constexpr juce::uint32 statusColour = 0xfffdc714;
constexpr juce::uint32 offColour = 0xff808080;
constexpr juce::uint32 onColour = 0xff90ee90;
// The two radio groups need different ids: the four buttons share one parent, so with a common id
// choosing a format would switch the file type off.
constexpr int fileTypeGroup = 1;
constexpr int formatGroup = 2;
// Counted down once per refresh: 8 ticks of 250 ms keep a message up for about two seconds.
constexpr int statusHoldTicksAfterCheck = 8;

void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

// Makes the button one of a radio group, so that clicking it switches off its partner with the
// same group id. The connected edge joins the pair visually.
void setUpToggle (juce::TextButton& button, int group, juce::Button::ConnectedEdgeFlags edges)
{
    button.setClickingTogglesState (true);
    button.setRadioGroupId (group, juce::dontSendNotification);
    button.setConnectedEdges (edges);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (offColour));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (onColour));
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (14.0f);
    label.setJustificationType (justification);
}
}

// The initialiser order matters: treeLock reads files and may return noTreeLock, so both are
// declared ahead of fileSetModel, which receives the lock. The cast gives null when the session's
// store is of another type; the tab then works without a tree.
BounceComp::BounceComp (rkw::Session& s)
    : session (s),
      files (dynamic_cast<rkw::CFSMgr*> (&s.getFileStore())),
      fileSetModel (treeLock())
{
    setUpLabel (fileTypeLabel, "File Type:", juce::Justification::centredRight);
    setUpLabel (formatLabel, "Format:", juce::Justification::centredRight);
    setUpLabel (sampleRateLabel, "Sample Rate:", juce::Justification::centredRight);
    setUpLabel (bitDepthLabel, "Bit Depth:", juce::Justification::centredRight);
    setUpLabel (extensionLabel, "Extend:", juce::Justification::centredRight);
    setUpLabel (sourceLabel, "Bounce source:", juce::Justification::centredLeft);
    setUpLabel (durationLabel, "Duration:", juce::Justification::centredLeft);
    setUpLabel (durationValue, "--:--:--", juce::Justification::centredRight);
    setUpLabel (costLabel, "Cost:", juce::Justification::centredLeft);
    setUpLabel (costValue, "--", juce::Justification::centredRight);
    setUpLabel (bounceFilesLabel, "Bounce Files:", juce::Justification::centredLeft);
    setUpLabel (downloadDirLabel, "Download Dir: ", juce::Justification::centredLeft);

    wavButton.setButtonText ("WAV");
    aifButton.setButtonText ("AIF");
    monoButton.setButtonText ("Mono");
    stereoButton.setButtonText ("Stereo");
    setUpToggle (wavButton, fileTypeGroup, juce::Button::ConnectedOnRight);
    setUpToggle (aifButton, fileTypeGroup, juce::Button::ConnectedOnLeft);
    setUpToggle (monoButton, formatGroup, juce::Button::ConnectedOnRight);
    setUpToggle (stereoButton, formatGroup, juce::Button::ConnectedOnLeft);

    // The item ids are the values themselves, so the settings hold plain hertz and bits, for
    // example 48000 and 24.
    for (const int rate : { 44100, 48000, 88200, 96000 })
        sampleRateBox.addItem (juce::String (rate) + " Hz", rate);
    for (const int bits : { 16, 24, 32 })
        bitDepthBox.addItem (juce::String (bits) + " Bit", bits);
    // A combo box keeps id 0 for "nothing selected", so the tail of 0 seconds needs another id: 0,
    // 2, 4 and 8 seconds become 1, 3, 5 and 9.
    for (const int secs : { 0, 2, 4, 8 })
        extensionBox.addItem (juce::String (secs) + " Secs", secs + 1);
    // An attached label follows its box and joins the box's parent by itself. That is why these
    // three, and the download folder's label, are missing from the list of added children and from
    // resized.
    sampleRateLabel.attachToComponent (&sampleRateBox, true);
    bitDepthLabel.attachToComponent (&bitDepthBox, true);
    extensionLabel.attachToComponent (&extensionBox, true);

    for (auto* list : { &fileSetList, &bounceList })
    {
        list->setRowHeight (24);
        list->setOutlineThickness (1);
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha (0.4f));
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::white.withAlpha (0.2f));
    }
    fileSetList.setModel (&fileSetModel);
    bounceList.setModel (this);
    bounceList.setMultipleSelectionEnabled (true);

    bounceButton.setButtonText ("Bounce");
    const auto bounceText = juce::Colours::red.withLightness (0.75f);
    bounceButton.setColour (juce::TextButton::textColourOffId, bounceText);
    bounceButton.setColour (juce::TextButton::textColourOnId, bounceText);

    statusLine.setFont (13.0f);
    statusLine.setJustificationType (juce::Justification::centred);
    statusLine.setColour (juce::Label::textColourId, juce::Colour (statusColour));
    progressLine.setFont (14.0f);
    progressLine.setJustificationType (juce::Justification::centred);
    progressLine.setColour (juce::Label::textColourId, juce::Colour (statusColour));

    downloadDirField.setFont (14.0f);
    // A single click opens the field. The last argument keeps the typed text when the focus is
    // lost, so clicking elsewhere also ends in labelTextChanged.
    downloadDirField.setEditable (true, false, false);
    downloadDirField.setColour (juce::Label::textColourId, juce::Colours::black);
    downloadDirField.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    downloadDirField.setColour (juce::Label::outlineColourId, juce::Colours::white);
    downloadDirField.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    downloadDirField.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    downloadDirLabel.attachToComponent (&downloadDirField, false);
    chooseDirButton.setButtonText ("...");
    autoDownloadToggle.setButtonText ("Automatically download completed bounces");

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &fileTypeLabel, &wavButton, &aifButton, &sampleRateBox, &bitDepthBox, &formatLabel, &monoButton,
             &stereoButton, &extensionBox, &sourceLabel, &sourceBox, &fileSetList, &durationLabel, &durationValue,
             &costLabel, &costValue, &bounceButton, &statusLine, &bounceFilesLabel, &bounceList, &progressLine,
             &waveform, &downloadDirField, &chooseDirButton, &autoDownloadToggle })
        addAndMakeVisible (c);
    // Must come after the loop above, which makes its components visible.
    progressLine.setVisible (false);

    loadOptions();

    // The listeners are added after the options are loaded. The combo boxes' asynchronous notices
    // are delivered later by the message loop, so they still reach comboBoxChanged.
    for (auto* b : std::initializer_list<juce::Button*> { &wavButton, &aifButton, &monoButton, &stereoButton,
                                                          &bounceButton, &chooseDirButton, &autoDownloadToggle })
        b->addListener (this);
    for (auto* box : { &sampleRateBox, &bitDepthBox, &extensionBox, &sourceBox })
        box->addListener (this);
    downloadDirField.addListener (this);

    setSize (1330, 800);
}

// Detaches from whatever could still call in: the desktop's mouse events, the shared tree and the
// two list boxes. renameFinished is set before the rename editor goes, so code run by its
// destruction finds the rename already over.
BounceComp::~BounceComp()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    renameFinished = true;
    renameEditor.reset();
    {
        // The listener callbacks run under this lock on the changing thread.
        const juce::ScopedLock sl (treeLock());
        if (bouncesFolder.isValid())
            bouncesFolder.removeListener (this);
        bouncesFolder = {};
        bounceEntries.clear();
        fileSetModel.files.clear();
    }
    // Both lists let go of their models before the members are destroyed, so neither asks for rows
    // during the teardown.
    bounceList.setModel (nullptr);
    fileSetList.setModel (nullptr);
}

// Without a file store a private lock stands in, so callers can lock without a null check. A
// juce::CriticalSection is re-entrant: update holds it while calling sourceDurationMs, which takes
// it again.
const juce::CriticalSection& BounceComp::treeLock() const
{
    return files != nullptr ? files->getLock() : noTreeLock;
}

// Fills the controls from the settings. For the file type and the channel format, 2 means AIF and
// stereo; any other value, such as a missing one, picks WAV and mono, so one button of each pair
// is on from the start.
void BounceComp::loadOptions()
{
    auto& settings = session.getUserSettings();

    if (settings.getIntValue ("bounceExtension") == 0)
    {
        // Older settings kept the tail length in "fileTailSize" (seconds, or
        // milliseconds when large); the box id is the seconds plus one.
        const int t = settings.getIntValue ("fileTailSize");
        const int derived = t > 9 ? (t - 1) / 1000 + 1 : juce::jmax (1, t);
        settings.setValue ("bounceExtension", derived);
    }

    (settings.getIntValue ("bounceFileType") == 2 ? aifButton : wavButton).setToggleState (true, juce::dontSendNotification);
    (settings.getIntValue ("bounceChannelFormat") == 2 ? stereoButton : monoButton)
        .setToggleState (true, juce::dontSendNotification);

    // Notified asynchronously, so each key is written back once.
    sampleRateBox.setSelectedId (settings.getIntValue ("offlineSampleRate"), juce::sendNotificationAsync);
    bitDepthBox.setSelectedId (settings.getIntValue ("wavBitsPerSample"), juce::sendNotificationAsync);
    extensionBox.setSelectedId (settings.getIntValue ("bounceExtension"), juce::sendNotificationAsync);

    // The exact text "yes" switches the automatic download on; an empty or different value leaves
    // it off.
    autoDownloadToggle.setToggleState (settings.getValue ("autoDownloadBounces") == "yes", juce::dontSendNotification);
    downloadDirField.setText (settings.getValue ("recorderWavDir"), juce::dontSendNotification);
}

//==============================================================================
// Layout

void BounceComp::paint (juce::Graphics& g)
{
    // The panel lies behind the option controls that resized places at fixed positions. It spans x
    // 110 to 580 and y 80 to 255, around controls reaching from 134 to 550 and from 110 to 220, so
    // the two must be moved together.
    const juce::Rectangle<int> options (110, 80, 470, 175);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (options);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRect (options, 1);
}

// Positions are absolute and ignore the component's current size; they fit the 1330 by 800 set in
// the constructor. The left column shares a right edge at 580: the file list (110 + 470), the
// duration (510 + 70) and the cost (500 + 80).
void BounceComp::resized()
{
    fileTypeLabel.setBounds (134, 110, 80, 30);
    wavButton.setBounds (215, 110, 60, 30);
    aifButton.setBounds (275, 110, 60, 30);
    sampleRateBox.setBounds (215, 150, 120, 30);
    bitDepthBox.setBounds (215, 190, 120, 30);
    formatLabel.setBounds (349, 110, 80, 30);
    monoButton.setBounds (430, 110, 60, 30);
    stereoButton.setBounds (490, 110, 60, 30);
    extensionBox.setBounds (430, 150, 120, 30);
    sourceLabel.setBounds (110, 295, 110, 30);
    sourceBox.setBounds (224, 295, 200, 30);
    fileSetList.setBounds (110, 335, 470, 242);
    durationLabel.setBounds (440, 587, 70, 20);
    durationValue.setBounds (510, 587, 70, 20);
    costLabel.setBounds (440, 612, 40, 20);
    costValue.setBounds (500, 612, 80, 20);
    bounceButton.setBounds (280, 603, 120, 30);
    statusLine.setBounds (280, 638, 120, 20);
    bounceFilesLabel.setBounds (670, 55, 120, 20);
    bounceList.setBounds (670, 80, 470, 465);
    progressLine.setBounds (670, 550, 470, 20);
    waveform.setBounds (670, 575, 470, 80);
    downloadDirField.setBounds (670, 695, 435, 25);
    chooseDirButton.setBounds (1115, 695, 25, 25);
    autoDownloadToggle.setBounds (670, 730, 300, 25);
}

//==============================================================================
// Controls

void BounceComp::buttonClicked (juce::Button* button)
{
    // One key stands for each pair and is worked out from the first button's state, whichever of
    // the two was clicked. The codes 1 and 2 match those loadOptions reads and startBounce sends.
    auto& settings = session.getUserSettings();
    if (button == &wavButton || button == &aifButton)
        settings.setValue ("bounceFileType", wavButton.getToggleState() ? 1 : 2);
    else if (button == &monoButton || button == &stereoButton)
        settings.setValue ("bounceChannelFormat", monoButton.getToggleState() ? 1 : 2);
    else if (button == &autoDownloadToggle)
        settings.setValue ("autoDownloadBounces", autoDownloadToggle.getToggleState() ? "yes" : "no");
    else if (button == &bounceButton)
        pressBounce();
    else if (button == &chooseDirButton)
        chooseDownloadFolder();
}

void BounceComp::comboBoxChanged (juce::ComboBox* box)
{
    // The option boxes store their selected id unchanged, so "4 Secs" is saved as 5. The source is
    // not saved; choosing one refills the file list below it.
    auto& settings = session.getUserSettings();
    if (box == &sampleRateBox)
        settings.setValue ("offlineSampleRate", sampleRateBox.getSelectedId());
    else if (box == &bitDepthBox)
        settings.setValue ("wavBitsPerSample", bitDepthBox.getSelectedId());
    else if (box == &extensionBox)
        settings.setValue ("bounceExtension", extensionBox.getSelectedId());
    else if (box == &sourceBox)
        rebuildFileSetList();
}

void BounceComp::labelTextChanged (juce::Label* label)
{
    if (label != &downloadDirField)
        return;

    // Downloads need an existing folder named by a full path; anything else
    // would put files relative to wherever the host runs.
    const auto text = downloadDirField.getText().trim();
    if (juce::File::isAbsolutePath (text) && juce::File (text).isDirectory())
    {
        // The trimmed text is stored and shown. Setting it without a notification keeps this
        // method from being called again by its own change.
        session.getUserSettings().setValue ("recorderWavDir", text);
        downloadDirField.setText (text, juce::dontSendNotification);
        return;
    }
    log ("ERROR, bounce, download folder not changed, not a folder: \"" + rkw::LogText::outside (text) + "\"");
    // A refused entry is replaced by the stored folder, so the field keeps showing where downloads
    // go.
    downloadDirField.setText (session.getUserSettings().getValue ("recorderWavDir"), juce::dontSendNotification);
}

void BounceComp::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &downloadDirField)
        editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
}

void BounceComp::chooseDownloadFolder()
{
    // The chooser is a member because launchAsync returns at once and the object has to live until
    // the dialog is answered. A second press replaces the earlier one.
    chooser = std::make_unique<juce::FileChooser> ("Select Download Directory",
                                                    juce::File (session.getUserSettings().getValue ("recorderWavDir")));
    // The answer can arrive after the tab is gone; the safe pointer is null by then and the
    // callback does nothing.
    juce::Component::SafePointer<BounceComp> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [self] (const juce::FileChooser& fc) {
                              if (self == nullptr)
                                  return;
                              const auto chosen = fc.getResult();
                              // A cancelled chooser returns no folder: the old one stays.
                              if (chosen == juce::File() || ! chosen.isDirectory())
                                  return;
                              self->session.getUserSettings().setValue ("recorderWavDir", chosen.getFullPathName());
                              self->downloadDirField.setText (chosen.getFullPathName(), juce::dontSendNotification);
                          });
}

// Returns the tail in seconds plus one, so 5 for "4 Secs". startBounce takes the one off before
// sending; the estimate functions are given the id as it is.
int BounceComp::extensionId() const
{
    return extensionBox.getSelectedId();
}

// Shows a short message that update clears once its ticks run out. A new message restarts the full
// count, so it is not cut short by the one before.
void BounceComp::showStatus (const juce::String& text)
{
    statusLine.setText (text, juce::dontSendNotification);
    statusHoldTicks = statusHoldTicksAfterCheck;
}

//==============================================================================
// Start and cancel

juce::StringArray BounceComp::loadedFiles() const
{
    // The SOURCE tab's channel table as it shows now (not the configuration
    // last sent, which outlives a disconnect and misses a restored project);
    // an empty entry is a channel without a file.
    juce::StringArray loaded;
    // Repeats are dropped and the first position counts: channels holding a.wav, nothing, b.wav
    // and a.wav give a.wav, b.wav.
    for (const auto& path : session.channelNames)
        if (path.isNotEmpty())
            loaded.addIfNotAlreadyThere (path);
    return loaded;
}

// Adds up the durations of the listed source files, in milliseconds. A file without the property
// counts as 0, because an absent value converts to zero.
juce::int64 BounceComp::sourceDurationMs() const
{
    const juce::ScopedLock sl (treeLock());
    juce::int64 sum = 0;
    for (const auto& node : fileSetModel.files)
        sum += (juce::int64) node.getProperty (durationId);
    return sum;
}

// Finds how long the rack stays free of other people's reservations: the smallest time over the
// left and right units of each rack row. The search starts at 86400 seconds, so an empty rack, or
// one reserved later than that, gives one day.
int BounceComp::reservationHorizonSeconds() const
{
    int horizon = 86400;
    const auto email = session.getUserSettings().getValue ("email");
    const auto rack = session.getLiveRack();
    for (int i = 0; i < rack.getNumChildren(); ++i)
        for (const auto* side : { "left", "right" })
            if (const auto equip = session.getEquip ((int) rack.getChild (i).getProperty (side)))
                horizon = juce::jmin (horizon, equip->secondsUntilOthersReservation (email));
    return horizon;
}

void BounceComp::pressBounce()
{
    // The same button cancels while a bounce runs. Repeated presses send the request again, but
    // the time of the first one is kept until setBounceRunning resets it.
    if (bounceRunning)
    {
        session.sendCancelBounce();
        if (cancelSentMs == 0)
            cancelSentMs = juce::Time::currentTimeMillis();
        return;
    }

    // Id 0 means no selection, and id 1 is the loaded files entry, which updateSourceItems puts
    // first. These checks come before the estimate, so nobody is asked to confirm a bounce that
    // has no source.
    const int source = sourceBox.getSelectedId();
    if (source == 0)
    {
        showStatus ("No source selected");
        return;
    }
    if (source == 1 && loadedFiles().isEmpty())
    {
        showStatus ("No file loaded");
        return;
    }

    // The total is in milliseconds while the reservation horizon is in seconds, hence the
    // division: 90500 ms is compared as 90 s.
    const auto total = BounceEstimate::totalMs (sourceDurationMs(), (int) fileSetModel.files.size(), extensionId());
    const auto cost = BounceEstimate::cost (total, session.getCreditsPerHour());
    const auto warning = BounceEstimate::warningFor (reservationHorizonSeconds(), total / 1000, cost, session.getCredits());
    if (warning == BounceEstimate::Warning::none)
    {
        startBounce();
        return;
    }

    // The answer comes only while the tab lives, so startBounce may use this.
    const auto proceed = [this] { startBounce(); };
    if (warning == BounceEstimate::Warning::reservationConflict)
        confirmThen ("Reservation Conflict",
                     "Equipment will be removed before the bounce completes due to other reservations.  "
                     "Do you want to continue?",
                     "Continue", proceed);
    else
        confirmThen ("Insufficient Credits",
                     "Equipment will be removed before the bounce completes because there are not enough credits.  "
                     "Do you want to continue?",
                     "Continue", proceed);
}

void BounceComp::startBounce()
{
    const int rate = sampleRateBox.getSelectedId();
    const int bits = bitDepthBox.getSelectedId();
    const int format = monoButton.getToggleState() ? 1 : 2;
    const int extension = extensionId() - 1;
    const int type = wavButton.getToggleState() ? 1 : 2;

    // Results count as this bounce's when the server's "created_at" is no
    // earlier than one second before the start by this machine's clock. The
    // risk: the two clocks are compared. A server clock running more than a
    // second behind ours stamps the results "too early", and they are never
    // downloaded automatically (they stay in the list for a manual download);
    // one running ahead also takes results of an earlier bounce that land
    // after this start. The second of slack covers ordinary clock drift.
    bounceStartMs = juce::Time::currentTimeMillis() - 1000;
    // Paths taken for an earlier bounce are forgotten, so a new result under the same path can be
    // downloaded again.
    autoDownloaded.clear();
    waitingForComplete = true;
    // The count is read before the request goes out. A completion that arrives quickly then still
    // differs from it, and update can end the wait.
    completeCountAtStart = session.getBounceCompleteCount();

    // The loaded files need no name in the request; a file set is named by the text shown in the
    // source box.
    if (sourceBox.getSelectedId() == 1)
        session.sendStartBounce (rate, bits, format, extension, type);
    else if (session.getAccountInfo().topTier)
        session.sendStartFileSetBounce (sourceBox.getText(), rate, bits, format, extension, type);
    else
        log ("bounce, file-set bounces need a Zelvane subscription, not started: " + rkw::LogText::outside (sourceBox.getText()));
}

//==============================================================================
// Refresh

void BounceComp::update()
{
    // Held for the whole refresh, so the tree cannot change between finding the folder, rebuilding
    // the rows and reading the files. The methods called below rely on it.
    const juce::ScopedLock sl (treeLock());

    // The store keeps this up to date as the tree changes: no walk here.
    const bool bouncingNow = session.getFileStore().isBouncing();

    // Without a file store the counters are default ones and the tree is invalid, so the rest of
    // the refresh needs no separate path.
    const auto counters = files != nullptr ? files->getCounters() : rkw::CFSMgr::Counters {};
    // With 3 queued and 1 done the line reads "Downloading file 2 of 3". The minimum keeps it at
    // "3 of 3" once all are done. A running bounce takes precedence over downloads.
    const int queued = counters.downloadsQueued, done = counters.downloadsDone;
    if (bouncingNow)
        progressLine.setText ("Bouncing...", juce::dontSendNotification);
    else if (queued >= 2)
        progressLine.setText ("Downloading file " + juce::String (juce::jmin (queued, done + 1)) + " of "
                                  + juce::String (queued),
                              juce::dontSendNotification);
    else if (queued == 1)
        progressLine.setText ("Downloading...", juce::dontSendNotification);
    progressLine.setVisible (bouncingNow || queued >= 1);

    const auto tree = files != nullptr ? files->getTree() : juce::ValueTree();
    // Comes before the flags are read, because a changed folder sets needRebuild and its rows
    // should appear in this same refresh.
    followBouncesFolder (tree);

    // The exchange reads and clears each flag in one step, so a change signalled afterwards stays
    // set for the next refresh.
    const bool rebuild = needRebuild.exchange (false), repaint = needRepaintList.exchange (false);
    if (rebuild)
        rebuildBounceList();
    if (repaint)
        bounceList.repaint();
    entriesUnseen = entriesUnseen || rebuild || repaint;

    // Tested after the rows are rebuilt and before autoDownload, so a completed bounce can have
    // its results queued within this refresh.
    if (waitingForComplete && session.getBounceCompleteCount() != completeCountAtStart)
        waitingForComplete = false;

    autoDownload();

    // Peaks may not be ready when a row is selected. They are asked for again at each refresh
    // until a buffer with channels arrives, then no more for that preview.
    if (selectedPath.isNotEmpty() && ! waveform.hasPeaks() && files != nullptr)
        if (auto peaks = files->getPeaks (selectedPath); peaks.getNumChannels() > 0)
            waveform.setPeaks (std::move (peaks));

    updateSourceItems (tree);
    sourceBox.setEnabled (! bounceRunning);
    // updateSourceItems can change the selection without a notification, for instance when the
    // chosen file set has disappeared. Comparing the text catches that, and the file list is
    // refilled.
    if (sourceBox.getText() != lastSourceText)
    {
        lastSourceText = sourceBox.getText();
        rebuildFileSetList();
    }
    followLoadedFiles();
    updateEstimate();

    if (statusHoldTicks > 0 && --statusHoldTicks == 0)
        statusLine.setText ({}, juce::dontSendNotification);

    // Runs on a change of state alone. The end of a bounce clears the selection and the preview,
    // which would otherwise be lost at each idle refresh.
    if (bouncingNow != bounceRunning)
        setBounceRunning (bouncingNow);
}

// Switches the tab between its idle and running looks. The options are locked during a run, while
// the main button stays enabled because it now cancels.
void BounceComp::setBounceRunning (bool running)
{
    bounceRunning = running;
    cancelSentMs = 0;
    bounceButton.setButtonText (running ? "Cancel" : "Bounce");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &wavButton, &aifButton, &sampleRateBox,
                                                                         &bitDepthBox, &monoButton, &stereoButton,
                                                                         &extensionBox })
        c->setEnabled (! running);
    if (running)
    {
        sourceBox.setEnabled (false);
        return;
    }
    // The source box follows at the next refresh.
    statusLine.setText ({}, juce::dontSendNotification);
    bounceList.deselectAllRows();
    // With no selected path, update stops asking for peaks, so the cleared preview stays empty
    // until another row is chosen.
    selectedPath.clear();
    waveform.clear();
}

void BounceComp::followBouncesFolder (const juce::ValueTree& tree)
{
    // Without a tree (before the first status, after a connection loss) the
    // list keeps its last rows until the next tree arrives.
    if (! tree.isValid())
        return;
    const auto current = rkw::CFSMgr::childNamed (tree, "Bounces");
    // Two ValueTrees are equal when they refer to the same node, not when their contents match. A
    // folder replaced by an identical one therefore counts as new and gets the listener.
    if (current == bouncesFolder)
        return;
    // A listener belongs to this ValueTree object, not to the node behind it. It is removed before
    // the assignment, which would otherwise carry it over to the new node and report a redirect.
    if (bouncesFolder.isValid())
        bouncesFolder.removeListener (this);
    bouncesFolder = current;
    if (bouncesFolder.isValid())
        bouncesFolder.addListener (this);
    // Also set when the folder has gone from a valid tree, so that its old rows do not stay.
    needRebuild = true;
}

void BounceComp::autoDownload()
{
    // The entries are looked at once each time they change, and once when
    // the download becomes due, not on every refresh.
    if (bounceStartMs <= 0 || ! autoDownloadToggle.getToggleState() || waitingForComplete || files == nullptr)
    {
        // While downloading is off or not yet due the flag stays raised, so the first refresh that
        // may download looks through the rows even if nothing changed since.
        entriesUnseen = true;
        return;
    }
    // Reads the flag and lowers it: the rows are examined now, and then not again until a rebuild
    // or repaint raises it.
    if (! std::exchange (entriesUnseen, false))
        return;

    for (const auto& entry : bounceEntries)
    {
        if (entry.isFolder)
            continue;
        const auto created = (juce::int64) entry.node.getProperty (createdAtId);
        const auto size = (juce::int64) entry.node.getProperty (sizeId);
        // For a start at 10000 ms the limit is 9000: a result created at 9500 is taken, one at
        // 8999 is not. An entry of size 0 is passed over and looked at again after the next list
        // change.
        if (size > 0 && created >= bounceStartMs && autoDownloaded.count (entry.path) == 0)
        {
            // Recorded before queueing, so a path is tried once per bounce. A name that
            // queueAutoDownload refuses is therefore logged once, not at each list change.
            autoDownloaded.insert (entry.path);
            queueAutoDownload (entry.path);
        }
    }
}

// Keeps the folders below the first path element for the local copy. "Bounces/take.wav" has a
// single slash and is queued plainly; "Bounces/mix/take.wav" has slashes at 7 and 11, so it is
// queued into "mix".
void BounceComp::queueAutoDownload (const juce::String& path)
{
    // Every name in the path comes from the server: each must be one plain
    // element before it becomes part of a local path.
    const int first = path.indexOfChar ('/');
    const int last = path.lastIndexOfChar ('/');
    const auto fileName = path.substring (last + 1);
    if (! rkw::SafeServerPath::isSafeSegment (fileName))
    {
        log ("ERROR, bounce, unsafe result name from the server, not downloaded: " + rkw::LogText::outside (path));
        return;
    }
    // Covers a path with no slash, where both positions are -1, and one with a single slash.
    // Neither has a subfolder to keep.
    if (first < 0 || first == last)
    {
        files->queueDownload (path);
        return;
    }

    const auto subFolder = path.substring (first + 1, last);
    juce::StringArray segments;
    // One refused folder name drops the whole download, so no file lands in a partly accepted
    // path.
    segments.addTokens (subFolder, "/", {});
    for (const auto& segment : segments)
        if (! rkw::SafeServerPath::isSafeSegment (segment))
        {
            log ("ERROR, bounce, unsafe result folder from the server, not downloaded: " + rkw::LogText::outside (path));
            return;
        }
    files->queueDownloadInto (path, subFolder);
}

// Offers the loaded files first, then one entry for each folder under "File Sets". Without a tree
// only the first entry is wanted.
void BounceComp::updateSourceItems (const juce::ValueTree& tree)
{
    juce::StringArray wanted { loadedFilesItem };
    const auto sets = tree.isValid() ? rkw::CFSMgr::childNamed (tree, "File Sets") : juce::ValueTree();
    for (int i = 0; i < sets.getNumChildren(); ++i)
        if (sets.getChild (i).hasType (dirType))
            wanted.add (sets.getChild (i).getProperty (nameId).toString());

    // Refilling resets the box, so it is done only when the texts or their order differ from what
    // the box holds.
    juce::StringArray current;
    for (int i = 0; i < sourceBox.getNumItems(); ++i)
        current.add (sourceBox.getItemText (i));
    if (current == wanted)
        return;

    // The selection is remembered by text because ids follow the position: with sets A and C, C
    // has id 3, and once B comes between them it has 4.
    const auto remembered = sourceBox.getText();
    sourceBox.clear (juce::dontSendNotification);
    const bool subscriber = session.getAccountInfo().topTier;
    for (int i = 0; i < wanted.size(); ++i)
    {
        if (wanted[i].isEmpty())
            continue;
        sourceBox.addItem (wanted[i], i + 1);
        // The loaded files can be chosen by anyone; file sets are greyed out unless the account is
        // topTier, the same condition startBounce checks.
        sourceBox.setItemEnabled (i + 1, i == 0 || subscriber);
    }
    // If the remembered name no longer exists nothing is selected, and a press of Bounce answers
    // "No source selected".
    for (int i = 0; i < sourceBox.getNumItems(); ++i)
        if (sourceBox.getItemText (i) == remembered)
            sourceBox.setSelectedId (sourceBox.getItemId (i), juce::dontSendNotification);
}

// Reacts when the set of loaded files changes: it may switch the source, refills the file list and
// picks mono or stereo. With an unchanged set it returns early, so a format chosen by hand stays.
void BounceComp::followLoadedFiles()
{
    const auto loaded = loadedFiles();
    const auto joined = loaded.joinIntoString ("|");
    if (joined == lastLoadedFiles)
        return;

    juce::StringArray previous;
    previous.addTokens (lastLoadedFiles, "|", {});
    // Only an added file switches the source. Going from a, b to a brings nothing new; going from
    // a, b to a, c does, because of c.
    bool anyNew = false;
    for (const auto& path : loaded)
        anyNew = anyNew || ! previous.contains (path);
    lastLoadedFiles = joined;

    if (anyNew && sourceBox.getSelectedId() != 1)
    {
        sourceBox.setSelectedId (1, juce::dontSendNotification);
        // The text is recorded here because the list is refilled just below; otherwise the next
        // refresh would see a change and do it again.
        lastSourceText = sourceBox.getText();
    }
    if (sourceBox.getSelectedId() == 1)
        rebuildFileSetList();

    if (loaded.isEmpty())
        return;

    // Mono only for a mono file alone in channel 1; a channel count the
    // server leaves out counts as mono.
    const auto names = session.channelNames;
    // Stays true only if channel 1 has a file and the others are empty, so the same mono file in
    // channels 1 and 2 gives stereo. A file missing from the tree gives stereo too.
    bool onlyFirst = names.size() > 0 && names[0].isNotEmpty();
    for (int i = 1; i < names.size(); ++i)
        onlyFirst = onlyFirst && names[i].isEmpty();
    bool mono = false;
    if (onlyFirst && files != nullptr)
    {
        const auto node = files->getNode (names[0]);
        mono = node.isValid() && (! node.hasProperty (numChannelsId) || (int) node.getProperty (numChannelsId) == 1);
    }
    (mono ? monoButton : stereoButton).setToggleState (true, juce::dontSendNotification);
    // The button was set without a notification, so buttonClicked does not run and the setting has
    // to be written here.
    session.getUserSettings().setValue ("bounceChannelFormat", mono ? 1 : 2);
}

// Worked out afresh at each refresh, so the texts follow a new tail length, source or credit rate
// without a listener for each. pressBounce starts from the same sum, count and tail id.
void BounceComp::updateEstimate()
{
    const auto sum = sourceDurationMs();
    const int n = (int) fileSetModel.files.size();
    durationValue.setText (BounceEstimate::durationText (sum, n, extensionId()), juce::dontSendNotification);
    costValue.setText (BounceEstimate::costText (sum, n, extensionId(), session.getCreditsPerHour()),
                       juce::dontSendNotification);
}
