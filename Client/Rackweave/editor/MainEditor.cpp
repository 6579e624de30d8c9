/*
 * Builds the editor around one session and keeps the two in step. Two timers drive the work: the
 * status tick polls the session, the file store and the tabs, and the meter tick moves the meters
 * and the play head. Connects, disconnects and changed settings arrive as action messages instead.
 * A bounce found by the status tick locks part of the interface until it ends or a Cancel goes
 * unanswered. Messages for the user share one status label, so the order of the writes in a tick
 * decides what is seen.
 */
#include "MainEditor.h"

#include "EditorPictures.h"
#include "MainProcessor.h"
#include "NumberText.h"
#include "OverlayDialog.h"
#include "Session.h"

#include <algorithm>

namespace
{
const juce::Colour lightGrey (0xffd3d3d3);
const juce::Colour lightGreen (0xff90ee90);
const juce::Colour amber (0xfffdc714);
const juce::Colour lowCreditRed (0xffff7c7c);

// A name's index here is its tab's index: the constructor pairs this list with its array of
// contents, and the two constants below are positions in it. The rules on usable tabs compare
// these texts, so a rename has to be made there too.
constexpr const char* tabNames[] = { "CONNECTION", "SOURCE", "EQUIPMENT", "BOUNCE", "SCHEDULE", "PREFERENCES" };
constexpr int sourceTab = 1, equipmentTab = 2;

// The editors alive in this process, oldest first (message thread only).
std::vector<MainEditor*>& liveEditors()
{
    static std::vector<MainEditor*> editors;
    return editors;
}

bool usableWhileDisconnected (const juce::String& name)
{
    return name == "CONNECTION" || name == "PREFERENCES";
}

// CONNECTION stays, so that Disconnect is always within reach.
bool usableWhileBouncing (const juce::String& name)
{
    return name == "CONNECTION" || name == "EQUIPMENT" || name == "BOUNCE";
}

juce::String twoDecimals (float value)
{
    return rkw::NumberText::format (double (value), 2);
}

void styleReadOut (juce::Label& l)
{
    l.setFont (juce::Font (14.0f));
    l.setJustificationType (juce::Justification::centredTop);
    l.setBorderSize (juce::BorderSize<int> (2));
    l.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    l.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}
}

MainEditor::MainEditor (MainProcessor& processor, rkw::Session& s)
    : juce::AudioProcessorEditor (processor),
      connectionTab (s),
      sourceComp (s),
      equipTab (s),
      bounceComp (s),
      scheduleComp (s),
      settings (s),
      tour (s, tabs),
      stopButton ("stop", lightGrey, lightGrey, lightGrey.darker()),
      playButton ("play", lightGrey, lightGrey, lightGrey),
      session (s),
      lastStoreNotice (s.getFileStore().getNotice().number)
{
    session.addActionListener (this);
    isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    liveEditors().push_back (this);
    offlineShown = false;
    applyUiSize();

    const bool connected = isConnected();
    {
        juce::Path square;
        square.addQuadrilateral (0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f);
        stopButton.setShape (square, true, true, false);
        stopButton.setBorderSize (juce::BorderSize<int> (6));
        juce::Path triangle;
        triangle.addTriangle (5.0f, 5.0f, 5.0f, 15.0f, 15.0f, 10.0f);
        playButton.setShape (triangle, true, true, false);
        playButton.setBorderSize (juce::BorderSize<int> (5));
        playButton.setOnColours (lightGreen, lightGreen, lightGreen);
        playButton.shouldUseOnColours (true);
        // The button flips its own state before its listeners are called. Setting the state from
        // code with a notification reaches buttonClicked() too, which is how Stop and the space
        // key work.
        playButton.setClickingTogglesState (true);
        for (auto* b : { &stopButton, &playButton })
        {
            b->setAlwaysOnTop (true);
            b->addListener (this);
            addChildComponent (*b);
            b->setVisible (isStandalone && connected);
        }
    }

    // Tab contents that are not shown have no parent to inherit a look from, so two of them are
    // given it directly. The destructor has to undo each of these three calls.
    setLookAndFeel (&lookAndFeel);
    connectionTab.setLookAndFeel (&lookAndFeel);
    equipTab.setLookAndFeel (&lookAndFeel);

    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setFont (juce::Font (14.0f));
    versionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (versionLabel);

    statusLabel.setColour (juce::Label::textColourId, amber);
    statusLabel.setFont (juce::Font (14.0f));
    statusLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (statusLabel);

    streamPausedLabel.setText ("Live stream paused...", juce::dontSendNotification);
    streamPausedLabel.setColour (juce::Label::textColourId, juce::Colour (0xff1e90ff).brighter());
    streamPausedLabel.setFont (juce::Font (14.0f));
    streamPausedLabel.setJustificationType (juce::Justification::centredTop);
    addChildComponent (streamPausedLabel);

    tourButton.addListener (this);
    tourButton.setAlwaysOnTop (true);
    addAndMakeVisible (tourButton);

    styleReadOut (creditsLabel);
    styleReadOut (costLabel);
    addAndMakeVisible (creditsLabel);
    addAndMakeVisible (costLabel);

    updateTooltipWindow();
    setSize (editorWidth, editorHeight);

    juce::Component* contents[] = { &connectionTab, &sourceComp, &equipTab, &bounceComp, &scheduleComp, &settings };
    for (int i = 0; i < 6; ++i)
    {
        tabs.addTab (tabNames[i], juce::Colours::transparentBlack, contents[i], false);
        // A tab that is not shown is out of the window; what it asks must
        // still appear over the editor, where the user can answer it.
        setOverlayHost (*contents[i], this);
    }
    tabs.setOutline (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);

    const int savedTab = connected ? session.getUserSettings().getIntValue ("tab") : 0;
    tabs.setCurrentTabIndex (savedTab, true);
    storeTab();

    tabs.setTabBarDepth (33);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99ffffff));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, lightGreen.brighter());
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        const auto name = tabs.getTabNames()[i];
        auto* button = bar.getTabButton (i);
        // A bounce may have begun before this editor opened. The lock itself is set by the first
        // status tick, 250 ms later; until then this keeps the tabs disabled.
        if (connected && session.getFileStore().isBouncing() && ! usableWhileBouncing (name))
            button->setEnabled (false);
        if (! connected && ! usableWhileDisconnected (name))
            button->setEnabled (false);
        if (name == "SCHEDULE")
            scheduleTabButton = button;
    }
    if (scheduleTabButton != nullptr)
        scheduleTabButton->addListener (this);

    addAndMakeVisible (tabs);
    addChildComponent (serverMessageWindow);
    addChildComponent (tour);
    tour.setAlwaysOnTop (true);
    resized();
    tour.setVisible (session.getUserSettings().getValue ("showWizard") == "yes");

    session.getUserSettings().addActionListener (this);
    tabs.getTabbedButtonBar().addChangeListener (this);
    startTimer (statusTimer, 250);
    updateMeterTickRate();
}

MainEditor::~MainEditor()
{
    for (juce::Component* content : { (juce::Component*) &connectionTab, (juce::Component*) &sourceComp,
                                       (juce::Component*) &equipTab, (juce::Component*) &bounceComp,
                                       (juce::Component*) &scheduleComp, (juce::Component*) &settings })
        setOverlayHost (*content, nullptr);
    storeTab();
    tabs.getTabbedButtonBar().removeChangeListener (this);
    stopTimer (statusTimer);
    stopTimer (meterTimer);
    stopTimer (statusClearTimer);
    session.getUserSettings().removeActionListener (this);
    playButton.removeListener (this);
    stopButton.removeListener (this);
    tourButton.removeListener (this);
    if (scheduleTabButton != nullptr)
        scheduleTabButton->removeListener (this);
    session.removeActionListener (this);
    // The component base is destroyed after the lookAndFeel member, so the editor must let go of
    // it here.
    setLookAndFeel (nullptr);
    connectionTab.setLookAndFeel (nullptr);
    equipTab.setLookAndFeel (nullptr);
    tooltipWindow.reset();

    // Another editor still open (a second plug-in instance) keeps our look
    // as the default instead of the framework's own.
    auto& editors = liveEditors();
    // Taken out first, or back() below could pick this very editor. With A opened and then B,
    // closing B hands the default to A's look; closing A leaves B's in place, as the default is
    // then not ours.
    editors.erase (std::remove (editors.begin(), editors.end(), this), editors.end());
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (editors.empty() ? nullptr : &editors.back()->lookAndFeel);
}

juce::String MainEditor::versionText()
{
    // One number packs three parts, with eight bits for each of the lower two: 0x010203 gives
    // v1.2.3.
    const int v = MainProcessor::versionCode;
    return "v" + juce::String (v >> 16) + "." + juce::String ((v >> 8) & 0xff) + "." + juce::String (v & 0xff);
}

juce::Colour MainEditor::creditColour (float credits)
{
    // The limits themselves belong to the lower band: 20.00 is already amber and 5.00 already red.
    if (credits > 20.0f)
        return juce::Colours::white;
    if (credits > 5.0f)
        return amber;
    return lowCreditRed;
}

bool MainEditor::isConnected() const
{
    return session.getConnectionState() != 0;
}

bool MainEditor::meterTickNeeded() const
{
    auto* shown = tabs.getCurrentContentComponent();
    return shown == &equipTab || shown == &sourceComp || sourceComp.playheadComp.hasLoop();
}

bool MainEditor::updateMeterTickRate()
{
    const bool needed = meterTickNeeded();
    const int interval = needed ? meterTickMs : idleMeterCheckMs;
    // A timer that is not running reports 0, so the first call starts it. Restarting at an
    // unchanged rate would begin the wait anew on each call, so that is avoided.
    if (getTimerInterval (meterTimer) != interval)
        startTimer (meterTimer, interval);
    return needed;
}

void MainEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The tab changed: a tab with meters has them moving at once.
    if (updateMeterTickRate())
        timerCallback (meterTimer);
}

void MainEditor::storeTab()
{
    session.getUserSettings().setValueWithoutSaving ("tab", tabs.getCurrentTabIndex());
}

void MainEditor::selectTab (int index)
{
    tabs.setCurrentTabIndex (index, true);
    storeTab();
}

void MainEditor::applyUiSize()
{
    // The scale is the desktop's and so affects all of the framework's windows in this process.
    // Size 1 shows the 1330 x 900 editor at 1064 x 720, size 3 at 1596 x 1080; a value outside 1
    // to 3 leaves the scale as it is.
    switch (session.getUserSettings().getIntValue ("uiSize"))
    {
        case 1: juce::Desktop::getInstance().setGlobalScaleFactor (0.8f); break;
        case 2: juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); break;
        case 3: juce::Desktop::getInstance().setGlobalScaleFactor (1.2f); break;
        default: break;
    }
}

void MainEditor::updateTooltipWindow()
{
    tooltipWindow.reset();
    if (session.getUserSettings().getValue ("showTooltips") == "yes")
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
}

void MainEditor::paint (juce::Graphics& g)
{
    g.drawImageAt (EditorPictures::background(), 0, 0);
    g.drawImageAt (EditorPictures::logo(), 1030, tabs.getY() - 15);
    g.setColour (juce::Colour (0x40808080));
    g.fillRect (25, getHeight() - 40, getWidth() - 50, getHeight());
}

void MainEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 1330 x 900 the tabs are 1280 wide, the width the EQUIPMENT picture is drawn for, and end
    // at y 867, which leaves 33 pixels for the bottom bar.
    tabs.setBounds (25, 18, w - 50, h - 51);
    stopButton.setBounds (180, h - 31, 28, 23);
    playButton.setBounds (stopButton.getRight() + 10, stopButton.getY(), 28, 23);
    statusLabel.setBounds (w / 2 - 250, h - 34, 500, 30);
    versionLabel.setBounds (w - 100, tabs.getY() + 4, 60, 18);
    tourButton.setBounds (40, h - 32, 60, 25);
    // Right of the transport buttons, which the standalone program shows
    // where the label would otherwise begin.
    streamPausedLabel.setBounds (playButton.getRight() + 10, tourButton.getY(), 130, 25);
    creditsLabel.setBounds (w - 160, h - 32, 120, 25);
    costLabel.setBounds (w - 300, h - 32, 120, 25);
    serverMessageWindow.setBounds ((w - ServerMessageBox::boxWidth) / 2, (h - ServerMessageBox::boxHeight) / 2,
                                   ServerMessageBox::boxWidth, ServerMessageBox::boxHeight);
    tour.setSize (350, 180);
}

bool MainEditor::keyPressed (const juce::KeyPress& key)
{
    // Setting a toggle state from code works on a disabled button too, so the lock has to be
    // tested here. Space with Shift, Ctrl or Alt, like any other key, is passed on as unhandled.
    const auto mods = key.getModifiers();
    if (isStandalone && isConnected() && key.getKeyCode() == juce::KeyPress::spaceKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()) && bounceLock != BounceLock::locked)
    {
        playButton.setToggleState (! playButton.getToggleState(), juce::sendNotification);
        return true;
    }
    return false;
}

void MainEditor::buttonClicked (juce::Button* b)
{
    // Stop does no work of its own: it turns Play off, which calls back into this method with
    // playButton. If Play is already off, its state does not change, no call follows and Stop has
    // no effect.
    if (b == &tourButton)
        tour.setVisible (true);
    else if (b == scheduleTabButton)
        equipTab.saveRackState();
    else if (b == &stopButton)
        playButton.setToggleState (false, juce::sendNotification);
    else if (b == &playButton)
    {
        session.reset (true);
        session.setStandalonePlaying (! session.isStandalonePlaying());
    }
}

void MainEditor::setBounceLockedButtonsEnabled (bool enabled)
{
    for (auto* b : std::initializer_list<juce::Button*> { &tourButton, &stopButton, &playButton })
        b->setEnabled (enabled);
}

void MainEditor::endBounceLock (BounceLock next, const juce::String& statusText)
{
    bounceLock = next;
    setBounceLockedButtonsEnabled (true);
    // If the connection went while the lock was held, the tabs stay as the disconnect left them.
    if (isConnected())
        setTabButtonsEnabled (true);
    statusLabel.setText (statusText, juce::dontSendNotification);
}

void MainEditor::setTabButtonsEnabled (bool connectedState)
{
    auto& bar = tabs.getTabbedButtonBar();
    // Passing true enables every tab, those held by a bounce included; passing false leaves only
    // CONNECTION and PREFERENCES.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        bar.getTabButton (i)->setEnabled (connectedState || usableWhileDisconnected (tabs.getTabNames()[i]));
}

void MainEditor::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::UserSettings::updatedMessage)
    {
        updateTooltipWindow();
        applyUiSize();
    }
    else if (message == rkw::Session::serverConnectedMessage)
    {
        setTabButtonsEnabled (true);
        selectTab (isStandalone ? sourceTab : equipmentTab);
        resized();
        repaint();
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
    {
        stopTimer (statusClearTimer);
        stopButton.setVisible (false);
        playButton.setVisible (false);
        statusLabel.setText ({}, juce::dontSendNotification);
        // The next tick shows the session's word on the end, even when an
        // earlier tick already saw it.
        lastStatusText.clear();

        serverMessageWindow.drop();

        juce::Component* top = this;
        while (top->getParentComponent() != nullptr)
            top = top->getParentComponent();
        // A copy of the list, so that a dialog leaving it when dismissed cannot upset the loop.
        // Only dialogs in this editor's own window are closed; those of another instance stay.
        const auto dialogs = openOverlayDialogs();
        for (auto* d : dialogs)
            if (d->getTopLevel() == top)
                d->dismiss();

        // Selected before the other tabs are disabled, so that the tab shown is one still usable.
        // It also stores CONNECTION as the saved tab.
        selectTab (0);
        setTabButtonsEnabled (false);
        resized();
        repaint();
    }
}

void MainEditor::timerCallback (int timerId)
{
    if (timerId == statusTimer)
    {
        updateStatus();
        equipTab.getWatchList().refreshStatus (session);
        connectionTab.update();
        sourceComp.update (1);
        bounceComp.update();
        const bool subscriber = session.getAccountInfo().subscriber;
        scheduleComp.subscriber = subscriber;
        // Alpha and enabled state are touched only when the subscription changes, not four times a
        // second. Without one the tab can still be opened, but it is dimmed and takes no input.
        if (subscriber && ! scheduleComp.isEnabled())
        {
            scheduleComp.setEnabled (true);
            scheduleComp.setAlpha (1.0f);
        }
        else if (! subscriber && scheduleComp.isEnabled())
        {
            scheduleComp.setEnabled (false);
            scheduleComp.setAlpha (0.7f);
        }
    }
    else if (timerId == meterTimer)
    {
        // The check comes first because the tab or the loop may have changed since the last tick.
        // When the rate goes from slow to fast, this same tick already updates the meters.
        if (! updateMeterTickRate())
            return;
        equipTab.updateMeters (2);
        sourceComp.update (2);
    }
    else if (timerId == statusClearTimer)
    {
        // Framework timers repeat, so this one has to stop itself. While disconnected it neither
        // clears nor stops, and the text stays.
        if (isConnected())
        {
            statusLabel.setText ({}, juce::dontSendNotification);
            stopTimer (statusClearTimer);
        }
    }
}

// Steps 2, 2a, 4, 6 and 7 can write the same label, and the last to write in a tick wins: if an
// underflow and a new session text fall together, the session text is shown.
void MainEditor::updateStatus()
{
    const bool connected = isConnected();

    // 1. Credits and cost.
    if (connected)
    {
        const float credits = session.getCredits();
        creditsLabel.setColour (juce::Label::textColourId, creditColour (credits));
        creditsLabel.setText ("Credits:  " + twoDecimals (credits) + " cr", juce::dontSendNotification);
        costLabel.setText ("Cost:  " + twoDecimals (session.getCreditsPerHour()) + " cr/hr", juce::dontSendNotification);
        // Set on each tick because a disconnect hides both buttons and the connected message does
        // not bring them back.
        stopButton.setVisible (isStandalone);
        playButton.setVisible (isStandalone);
    }
    else
    {
        creditsLabel.setText ("Credits:  0.00", juce::dontSendNotification);
        costLabel.setText ("Cost:  0.00", juce::dontSendNotification);
    }

    // 2. Underflow.
    if (session.getLocalUnderflow() || session.getServerUnderflow())
    {
        statusLabel.setText ("Buffer underflow", juce::dontSendNotification);
        // Starting a running timer begins it anew, so the text is kept while the underflow lasts
        // and goes 1.5 s after the last tick that saw it.
        startTimer (statusClearTimer, 1500);
    }

    // 2a. A transfer the file store gave up.
    if (const auto notice = session.getFileStore().getNotice(); notice.number != lastStoreNotice)
    {
        // Remembering the number shows each notice once, even if the store goes on reporting it.
        // Its 10 s also replace the shorter wait an underflow may have started just above.
        lastStoreNotice = notice.number;
        statusLabel.setText (notice.text, juce::dontSendNotification);
        startTimer (statusClearTimer, storeNoticeHoldMs);
    }

    // 3. Paused live stream.
    streamPausedLabel.setVisible (session.isFileStoreBusy());

    // 4. Bounce lock.
    const bool bouncing = session.getFileStore().isBouncing();
    // Only off leads to locked. After an unanswered Cancel the state is released, so a bounce
    // still running does not lock the tabs again; it returns to off once the bounce ends.
    if (bouncing && bounceLock == BounceLock::off)
    {
        bounceLock = BounceLock::locked;
        setBounceLockedButtonsEnabled (false);
        // Read before the loop, which may change the tab. From SOURCE the user is moved to BOUNCE;
        // from CONNECTION or EQUIPMENT nothing moves.
        const auto currentName = tabs.getCurrentTabName();
        auto& bar = tabs.getTabbedButtonBar();
        for (int i = 0; i < tabs.getNumTabs(); ++i)
        {
            const auto name = tabs.getTabNames()[i];
            if (! usableWhileBouncing (name))
                bar.getTabButton (i)->setEnabled (false);
            else if (! usableWhileBouncing (currentName) && name == "BOUNCE")
                tabs.setCurrentTabIndex (i, false);
            storeTab();
        }
    }
    else if (! bouncing && bounceLock != BounceLock::off)
        endBounceLock (BounceLock::off, {});
    const auto cancelSentMs = bounceComp.getCancelSentMs();
    // A time of 0 never ends the lock. A Cancel sent at t frees the tabs on the first status tick
    // at or after t + 5000, so up to about 250 ms later than that.
    if (bounceLock == BounceLock::locked && cancelSentMs != 0
        && juce::Time::currentTimeMillis() - cancelSentMs >= unansweredCancelMs)
    {
        juce::Logger::writeToLog (" bounce, no answer to cancel, tabs unlocked");
        endBounceLock (BounceLock::released, unansweredCancelText);
    }

    // 5. The server's message window.
    serverMessageWindow.follow (session.getSplashText());

    // 6. "Server briefly offline" count-down.
    const auto offlineUntil = session.getServerResetTime();
    if (offlineUntil != 0)
    {
        offlineShown = true;
        const auto now = juce::Time::currentTimeMillis() / 1000;
        const auto remaining = std::max<juce::int64> (0, offlineUntil - now);
        // With 125 seconds left the line reads 02:05. The limit keeps the minutes at 59 or less,
        // so two digits are enough; a longer wait is not shown.
        if (connected && remaining < 3600)
            statusLabel.setText (juce::String::formatted ("Server briefly offline: %02d:%02d", int (remaining / 60),
                                                          int (remaining % 60)),
                                 juce::dontSendNotification);
    }
    else if (offlineShown)
    {
        // Cleared once, when the count-down ends; doing it on each tick would wipe out what the
        // other steps write.
        offlineShown = false;
        statusLabel.setText ({}, juce::dontSendNotification);
    }

    // 7. The session's status text, only when it changed.
    const auto text = session.getStatusText();
    // An unchanged text is not written again, so the messages above keep their time on the line.
    // It also means that a text replaced by one of them does not come back by itself.
    if (text != lastStatusText)
    {
        lastStatusText = text;
        statusLabel.setText (text, juce::dontSendNotification);
    }

    // 8. End of the file in the standalone program.
    if (isStandalone && session.isStandalonePlaying() && sourceComp.playhead >= 1.0f)
        stopButton.triggerClick();
}
