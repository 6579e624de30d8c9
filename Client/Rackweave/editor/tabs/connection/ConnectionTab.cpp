/*
 * Ties the widgets of the connection page to the session and its user settings. User input arrives
 * through the label, button and combo box callbacks and goes straight to the session or the
 * settings. Answers come back in two ways: as action messages, which switch the buttons and the
 * monitor timer, and through update, which polls texts and the audio block length. A timer feeds
 * the two graphs while the monitor runs. The password field shows asterisks only, while the plain
 * text is kept beside it in a member.
 */
#include "ConnectionTab.h"

#include "Session.h"

#include <atomic>
#include <cmath>

namespace
{
// The graph's mark is its owner's to set; the graph shows it at its next paint.
void markUnderflow (BufferGraph& graph, bool on)
{
    if (graph.underflow == on)
        return;
    graph.underflow = on;
    graph.repaint();
}

// The id, not the position in the list, is what the settings keep and the session receives, so
// renumbering an item changes the meaning of stored choices. Id 0 must stay free, because ComboBox
// uses it for "nothing selected".
struct ComboItem
{
    int id;
    const char* text;
};

const ComboItem routeItems[] = { { 1, "Standard Routing" }, { 2, "AWS Routing" } };

// There is no id 1: the smallest buffer the service offers is 340 ms.
const ComboItem bufferItems[] = { { 2, "340ms" },  { 3, "600ms" },  { 4, "1000ms" },
                                  { 5, "1200ms" }, { 6, "1800ms" }, { 7, "2500ms" } };

// A buffer item stays usable only while the host block is shorter than it.
struct BufferLimit
{
    int id;
    float blockBelowMs;
};
const BufferLimit bufferLimits[] = { { 2, 340.0f }, { 3, 600.0f }, { 4, 1000.0f }, { 5, 1200.0f } };
// Ids 6 and 7 have no entry in the limits table, so update does not disable them. That makes 7 a
// fallback that can be chosen at any block length.
constexpr int largestBufferId = 7;

const ComboItem formatItems[] = {
    { 1, "Lossless, 44.1kHz, 24bit" },    { 2, "Lossless, 48kHz, 24bit" },     { 3, "Lossless, 88.2kHz, 24bit" },
    { 4, "Lossless, 96kHz, 24bit" },      { 5, "Lossless, 44.1kHz, 16bit" },   { 6, "Lossless, 48kHz, 16bit" },
    { 7, "Lossless, 88.2kHz, 16bit" },    { 8, "Lossless, 96kHz, 16bit" },     { 9, "Compressed, 48kHz, 512kBit" },
    { 10, "Compressed, 48kHz, 256kBit" }, { 11, "Compressed, 48kHz, 128kBit" },
};

const char* const routeTip =
    "The internet routing to use when connecting.  You can connect via the (Standard) public internet, or you can "
    "connect through the Amazon Web Services (AWS) global network. The AWS connection may provide better performance "
    "depending on your location. Note, AWS connection is free to new users, subscribers, or anyone with a recent paid "
    "order.";
const char* const bufferTip = "The amount of buffering/delay through the entire system.  Higher buffer sizes improve "
                              "streaming while lower sizes reduce latency.";
const char* const formatTip =
    "The audio streaming format.  Set this to the DAW sample rate for best quality.  If connection problems occur, "
    "use lower bit depths or compressed formats.  This does not affect your final bounce.";
const char* const graphTip = "One or more overlayed plots of the buffer size at the plugin and the server. Click graph "
                             "to clear the history and underflow.";
const char* const resetTip = "Reset audio stream to clear streaming issues";

const char* const normalStatusTexts[] = { "Not Connected", "Authorizing...", "Connecting to audio server...",
                                          "Connected" };

const juce::Colour dimWhite (0x80ffffff);
const juce::Colour errorColour (ConnectionTab::errorTextColour);
const juce::Colour lightGreen (0xff90ee90);

// Taking the array by reference keeps its size in the type, which the range loop needs; a plain
// pointer would not compile here.
template <size_t n>
void fill (juce::ComboBox& box, const ComboItem (&items)[n])
{
    for (auto& item : items)
        box.addItem (item.text, item.id);
}

void styleEntry (juce::Label& l)
{
    l.setColour (juce::Label::textColourId, juce::Colours::black);
    l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    l.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    l.setColour (juce::Label::outlineColourId, juce::Colours::white);
    l.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    l.setFont (juce::Font (14.0f));
    l.setJustificationType (juce::Justification::centredLeft);
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it.
    l.setEditable (true, false, false);
}

void caption (juce::Label& c, const juce::String& text, juce::Component& owner, bool font14,
              juce::Justification justification)
{
    c.setText (text, juce::dontSendNotification);
    if (font14)
        c.setFont (juce::Font (14.0f));
    c.setJustificationType (justification);
    // An attached label sits to the left of its owner and follows its position, parent and
    // visibility. This is why the captions made here get no bounds in resized and no
    // addAndMakeVisible call.
    c.attachToComponent (&owner, true);
}

// One flag for the whole process: an editor that is closed and opened again builds a new tab,
// which must not log in a second time.
std::atomic<bool> autoConnectUsed { false };
}

ConnectionTab::ConnectionTab (rkw::Session& s)
    : session (s),
      createAccountDialog (s),
      uplinkGraph ("Uplink", juce::Font (10.0f)),
      downlinkGraph ("Downlink", juce::Font (10.0f))
{
    auto& settings = session.getUserSettings();
    session.addActionListener (this);
    settings.addActionListener (this);

    styleEntry (emailLabel);
    emailLabel.addListener (this);
    emailLabel.setText (settings.getValue ("email"), juce::dontSendNotification);
    caption (emailCaption, "Email: ", emailLabel, true, juce::Justification::centredRight);
    addAndMakeVisible (emailLabel);

    // The credential store may have to wait on a keyring: until it has
    // answered, on a thread of its own, the field stays empty ("password read"
    // fills it).
    const auto known = settings.getPasswordIfRead();
    password = rkw::UserSettings::plainPasswordOf (known.value_or (juce::String()));
    // The length has to be set before the label gets its text below, because the callback
    // triggered there builds the mask from it.
    passwordLength = password.length();
    if (! known.has_value())
        settings.readPasswordInBackground();
    styleEntry (passwordLabel);
    // The listener must be in place before the text is set, or labelTextChanged would not run and
    // the plain password would stay on show.
    passwordLabel.addListener (this);
    // The synchronous notification turns the text into the mask at once.
    passwordLabel.setText (password, juce::sendNotificationSync);
    caption (passwordCaption, "Password: ", passwordLabel, true, juce::Justification::centredRight);
    addAndMakeVisible (passwordLabel);

    passwordNote.setText (passwordNotSavedText, juce::dontSendNotification);
    passwordNote.setFont (juce::Font (12.0f));
    passwordNote.setColour (juce::Label::textColourId, juce::Colour (0xfffdc714));
    passwordNote.setJustificationType (juce::Justification::centredLeft);
    // Added without being made visible; update shows it when the settings report that the password
    // is not saved.
    addChildComponent (passwordNote);

    statusLabel.setFont (juce::Font (14.0f));
    statusLabel.setJustificationType (juce::Justification::centredTop);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (statusLabel);
    rackCaption.setText ("Rack: ", juce::dontSendNotification);
    rackCaption.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (rackCaption);

    buildServerButtons();

    fill (routeBox, routeItems);
    // The notification is asynchronous, so it is delivered after the listener has been added
    // further down, and the stored choice passes through comboBoxChanged once. The buffer and
    // format boxes below are set up the same way.
    routeBox.setSelectedId (settings.getIntValue ("route"), juce::sendNotificationAsync);
    caption (routingCaption, "Routing:", routeBox, true, juce::Justification::centredLeft);
    addAndMakeVisible (routeBox);
    routeBox.addListener (this);
    routeBox.setTooltip (routeTip);

    connectButton.addListener (this);
    connectButton.setColour (juce::TextButton::buttonColourId, lightGreen);
    connectButton.setColour (juce::TextButton::buttonOnColourId, lightGreen);
    connectButton.setExplicitFocusOrder (4);
    addAndMakeVisible (connectButton);
    createAccountButton.addListener (this);
    createAccountButton.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    createAccountButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
    createAccountButton.setButtonText ("Create Account...");
    addAndMakeVisible (createAccountButton);

    fill (bufferBox, bufferItems);
    bufferBox.setSelectedId (settings.getIntValue ("delaySize"), juce::sendNotificationAsync);
    caption (bufferCaption, "Buffer:", bufferBox, true, juce::Justification::centredLeft);
    addAndMakeVisible (bufferBox);
    bufferBox.addListener (this);
    bufferBox.setTooltip (bufferTip);
    bufferBox.setExplicitFocusOrder (1);

    fill (formatBox, formatItems);
    formatBox.setSelectedId (settings.getIntValue ("format"), juce::sendNotificationAsync);
    formatBox.setTooltip (formatTip);
    caption (formatCaption, "Format:", formatBox, true, juce::Justification::centredLeft);
    addAndMakeVisible (formatBox);
    formatBox.addListener (this);

    resetButton.addListener (this);
    resetButton.setExplicitFocusOrder (4);
    resetButton.setButtonText ("Reset Stream");
    resetButton.setTooltip (resetTip);
    addAndMakeVisible (resetButton);
    for (auto* graph : { &uplinkGraph, &downlinkGraph })
    {
        graph->setTooltip (graphTip);
        addAndMakeVisible (*graph);
    }
    roundTripLabel.setColour (juce::Label::textColourId, juce::Colour (0x66ffffff));
    roundTripLabel.setFont (juce::Font (14.0f));
    roundTripLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (roundTripLabel);

    // Zero stands for "no block length seen yet", so the first real length that update computes
    // differs from it and sets up the buffer choices.
    lastBlockMs = 0.0f;
    // The session can outlive the tab, so a new tab may meet a connection that is already up. No
    // connect message will come for it, and the button text and timer are set here instead.
    if (session.getConnectionState() != 0)
    {
        connectButton.setButtonText ("Disconnect");
        startTimer (150);
    }
    else
        connectButton.setButtonText ("Connect");

    autoConnectPending = juce::SystemStats::getEnvironmentVariable ("RACKWEAVE_AUTOCONNECT", {}) == "1"
                         && ! autoConnectUsed.load();
    createdAtMs = juce::Time::getMillisecondCounter();
}

ConnectionTab::~ConnectionTab()
{
    // No timer callback may arrive while the members it uses are being taken apart.
    stopTimer();
    // The window shows createAccountDialog, a member it does not own, so it has to go before the
    // members are destroyed. If the user has already closed it, the safe pointer is null and the
    // delete does nothing.
    delete accountWindow.getComponent();
    session.removeActionListener (this);
    session.getUserSettings().removeActionListener (this);
    for (auto* box : { &routeBox, &bufferBox, &formatBox })
        box->removeListener (this);
    for (auto* b : { &connectButton, &createAccountButton, &resetButton })
        b->removeListener (this);
    emailLabel.removeListener (this);
    passwordLabel.removeListener (this);
    for (auto& b : serverButtons)
        b->removeListener (this);
    serverButtons.clear();
}

// Builds one radio button per server entry, and the button's index is the value kept in the
// "server" setting. A stored index outside the list leaves every button off. New buttons have no
// bounds until resized runs.
void ConnectionTab::buildServerButtons()
{
    juce::StringArray names;
    for (auto& entry : session.getUserSettings().getServerEntries())
        names.add (entry.name);
    const int chosen = session.getUserSettings().getIntValue ("server");

    for (auto& b : serverButtons)
        b->removeListener (this);
    serverButtons.clear();

    const int groupId = juce::Random (juce::Time::currentTimeMillis()).nextInt ({ 1000, 1 << 30 });
    for (int i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<RadioButton> (names[i]);
        button->setRadioGroupId (groupId, juce::sendNotification);
        button->addListener (this);
        auto* raw = button.get();
        // The button goes into the vector before it is switched on, because switching it on
        // reports a click and buttonClicked finds the index by searching this vector.
        serverButtons.push_back (std::move (button));
        if (i == chosen)
            raw->setToggleState (true, juce::sendNotification);
        addAndMakeVisible (*raw);
    }
}

// Gives one asterisk per character of the password, so an empty password gives an empty field.
// passwordLength must be up to date before each call.
juce::String ConnectionTab::mask() const
{
    return juce::String::repeatedString ("*", passwordLength);
}

// Each widget is placed from the one above it, so moving the e-mail field moves the whole page.
// With three servers the format box ends at 275, the radios start at 304, 326 and 348, the last
// ends at 368, and the connect button lands at 393.
void ConnectionTab::resized()
{
    emailLabel.setBounds (140, 90, 210, 25);
    const int x = emailLabel.getX();
    createAccountButton.setBounds (x, emailLabel.getY() - 45, 150, 30);
    passwordLabel.setBounds (x, emailLabel.getBottom() + 10, 210, 25);
    passwordNote.setBounds (passwordLabel.getRight() + 8, passwordLabel.getY(), 230, 25);
    routeBox.setBounds (x, passwordLabel.getBottom() + 15, 205, 30);
    bufferBox.setBounds (x, routeBox.getBottom() + 10, 205, 30);
    formatBox.setBounds (x, bufferBox.getBottom() + 10, 205, 30);
    for (size_t i = 0; i < serverButtons.size(); ++i)
        serverButtons[i]->setBounds (x + 10, formatBox.getBottom() + 29 + 22 * int (i), 120, 20);

    // Without server entries the caption and the button keep the places
    // they would have beside and below an empty list.
    const int firstY = serverButtons.empty() ? formatBox.getBottom() + 29 : serverButtons.front()->getY();
    const int lastBottom = serverButtons.empty() ? formatBox.getBottom() + 29 : serverButtons.back()->getBottom();
    rackCaption.setBounds (x + 10 - 112, firstY - 3, 100, 25);
    connectButton.setBounds (x, lastBottom + 25, 150, 30);
    statusLabel.setBounds (x - 70, connectButton.getBottom() + 7, 300, 25);
    uplinkGraph.setBounds (x - 55, statusLabel.getBottom() + 30, 130, 90);
    downlinkGraph.setBounds (uplinkGraph.getRight() + 10, uplinkGraph.getY(), 130, 90);
    resetButton.setBounds (uplinkGraph.getX() + 73, uplinkGraph.getBottom() + 20, 120, 30);
    roundTripLabel.setBounds (x + 10, resetButton.getBottom() + 10, 140, 25);
}

// Polls the session and touches a widget's text only when it differs from what is shown. The block
// length part has to stay last, since it leaves the method early when the length has not changed.
void ConnectionTab::update()
{
    if (session.getLocalUnderflow())
        markUnderflow (downlinkGraph, true);
    if (session.getServerUnderflow())
        markUnderflow (uplinkGraph, true);

    const auto status = session.getConnectionStatusText();
    if (statusLabel.getText() != status)
    {
        statusLabel.setText (status, juce::dontSendNotification);
        bool normal = false;
        // Only an exact match with one of the known texts counts as normal; any other status, such
        // as an error message, is drawn in the error colour.
        for (auto* text : normalStatusTexts)
            normal = normal || status == text;
        statusLabel.setColour (juce::Label::textColourId, normal ? dimWhite : errorColour);
    }

    auto& message = createAccountDialog.getMessageLabel();
    const auto accountText = session.getAccountStatusText();
    if (message.getText() != accountText)
    {
        message.setColour (juce::Label::textColourId, accountText.contains ("Error") ? errorColour : lightGreen);
        message.setText (accountText, juce::dontSendNotification);
    }

    // Also with an empty field: after a restart without a credential store
    // the user learns why the password is gone.
    passwordNote.setVisible (! session.getUserSettings().isPasswordSaved());

    // The server has the socket but has not answered yet: the user may give
    // up on it rather than wait for the grant's time-out.
    if (session.getConnectionState() == 1 && ! connectButton.isEnabled() && ! disconnectAsked)
    {
        connectButton.setButtonText ("Disconnect");
        connectButton.setEnabled (true);
    }

    // The difference is taken in unsigned arithmetic, so it stays right even when the millisecond
    // counter wraps around to zero.
    if (autoConnectPending && juce::Time::getMillisecondCounter() - createdAtMs > 1500)
    {
        autoConnectPending = false;
        // The exchange reads and sets the flag in one step, so among several waiting tabs only the
        // first gets through. The chance is used up even if the session is already connected or
        // the button is disabled.
        if (! autoConnectUsed.exchange (true) && session.getConnectionState() == 0 && connectButton.isEnabled())
            buttonClicked (&connectButton);
    }

    // Before the host has set a sample rate the length counts as 0 ms. Otherwise it is samples
    // over rate: 16384 samples at 44100 Hz last about 371.5 ms.
    const double rate = session.getSampleRate();
    const float blockMs = rate > 0.0 ? float (session.getBlockSize() / rate * 1000.0) : 0.0f;
    // The exact comparison is enough, because the same rate and block size give the same value
    // each time.
    if (blockMs == lastBlockMs)
        return;
    lastBlockMs = blockMs;
    juce::Logger::writeToLog (" audio buffer (ms): " + juce::String (blockMs));

    // At 371.5 ms the 340 ms item is disabled and the others stay enabled. When the host goes back
    // to a shorter block, the item becomes available again.
    for (auto& limit : bufferLimits)
        bufferBox.setItemEnabled (limit.id, blockMs < limit.blockBelowMs);
    const int selected = bufferBox.getSelectedId();
    // Replaces a choice that has just been disabled, and also a stored id that is not in the list,
    // which reads back as 0. The notification passes the new id to the session through
    // comboBoxChanged.
    if (selected == 0 || ! bufferBox.isItemEnabled (selected))
        bufferBox.setSelectedId (largestBufferId, juce::sendNotificationAsync);
}

// Adds one reading to each graph per tick. At 150 ms a tick, the 130 readings a graph keeps cover
// about 19.5 seconds. The timer may also run without a connection, and then nothing is added.
void ConnectionTab::timerCallback()
{
    if (session.getConnectionState() == 0)
        return;
    const double delay = session.getDelayMs();
    // Both fills are divided by the total delay, so a delay of zero must be kept out: 150 ms of
    // audio at a delay of 600 ms plots as 0.25.
    if (delay > 0.0)
    {
        auto fraction = [] (double v) {
            return std::isfinite (v) ? float (juce::jlimit (0.0, 1.0, v)) : 0.0f;
        };
        uplinkGraph.addValue (fraction (session.getUplinkHistory().latest() / delay));
        downlinkGraph.addValue (fraction (session.getDownlinkFillMs() / delay));
    }
    roundTripLabel.setText ("Round Trip: " + juce::String (session.getRtdDelayMs()) + " ms", juce::dontSendNotification);
}

// By the time this runs the label may hold the plain text that was just typed, so the mask is put
// back. Setting it without a notification keeps this method from calling itself.
void ConnectionTab::labelTextChanged (juce::Label* label)
{
    if (label == &passwordLabel)
        passwordLabel.setText (mask(), juce::dontSendNotification);
}

// The editor opens with the label's asterisks as its text, and the password character hides
// whatever is typed in their place.
void ConnectionTab::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &passwordLabel && editor.getPasswordCharacter() != '*')
        editor.setPasswordCharacter ('*');
}

// Takes over what was typed when an editor closes. The e-mail is stored in lower case and without
// outer spaces, while the label keeps the text as typed.
void ConnectionTab::editorHidden (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &emailLabel)
        session.getUserSettings().setValue ("email", editor.getText().toLowerCase().trim());
    else if (label == &passwordLabel)
    {
        // Text equal to the mask means the field was opened but not changed, and storing it would
        // replace the password with asterisks. It follows that a new password made only of
        // asterisks, as long as the old one, is taken as no change.
        if (editor.getText() != mask())
            setPassword (editor.getText());
        passwordLabel.setText (mask(), juce::dontSendNotification);
    }
}

// Updates the plain text, its length and the stored setting together, because the mask and the
// check for a changed field depend on the length matching the password.
void ConnectionTab::setPassword (const juce::String& plain)
{
    password = plain;
    passwordLength = plain.length();
    session.getUserSettings().setValue ("password", rkw::UserSettings::passwordSettingFor (plain));
}

void ConnectionTab::clearUnderflowMarks()
{
    markUnderflow (uplinkGraph, false);
    markUnderflow (downlinkGraph, false);
}

// Clears the graphs only if the timer was running, so a second call in a row does nothing. Old
// readings must not be joined to those of the next run, as a graph has no notion of a gap in time.
void ConnectionTab::stopMonitor()
{
    if (isTimerRunning())
    {
        stopTimer();
        uplinkGraph.clearHistory();
        downlinkGraph.clearHistory();
    }
}

// Follows the session by the text of its messages, and ignores texts not listed here. After a
// click on the connect button, the connected, disconnected and "connect failed" messages each
// enable it again and end a pending disconnect request.
void ConnectionTab::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::Session::sessionResetMessage)
        clearUnderflowMarks();
    else if (message == rkw::Session::serverConnectedMessage)
    {
        disconnectAsked = false;
        connectButton.setEnabled (true);
        // The server choice is locked for as long as the connection lasts and released by the
        // disconnect message.
        for (auto& b : serverButtons)
            b->setEnabled (false);
        connectButton.setButtonText ("Disconnect");
        startTimer (150);
        // Shows the stored format without a notification, so the session is not told to set a
        // format it already works with.
        formatBox.setSelectedId (session.getUserSettings().getIntValue ("format"), juce::dontSendNotification);
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
    {
        disconnectAsked = false;
        connectButton.setEnabled (true);
        for (auto& b : serverButtons)
            b->setEnabled (true);
        connectButton.setButtonText ("Connect");
        roundTripLabel.setText ({}, juce::dontSendNotification);
        // The timer stops here, so the round trip text cleared above is not written again by a
        // late tick.
        stopMonitor();
        clearUnderflowMarks();
    }
    else if (message == "connect failed")
    {
        disconnectAsked = false;
        connectButton.setEnabled (true);
    }
    else if (message == "account created")
    {
        auto& settings = session.getUserSettings();
        emailLabel.setText (settings.getValue ("email"), juce::dontSendNotification);
        password = rkw::UserSettings::plainPasswordOf (settings.getPasswordIfRead().value_or (juce::String()));
        // Password and length change together before mask is called, as in setPassword, but
        // nothing is written back, since the values were just read from the settings.
        passwordLength = password.length();
        passwordLabel.setText (mask(), juce::dontSendNotification);
    }
    else if (message == rkw::UserSettings::passwordReadMessage || message == rkw::UserSettings::updatedMessage)
    {
        // The store answered late, or the password was set elsewhere (the
        // standalone program's start): what the user is typing now wins.
        const auto known = session.getUserSettings().getPasswordIfRead();
        // Setting a label's text closes its open editor and drops what is in it, hence the check
        // for an edit in progress.
        if (known.has_value() && ! passwordLabel.isBeingEdited())
        {
            password = rkw::UserSettings::plainPasswordOf (*known);
            passwordLength = password.length();
            passwordLabel.setText (mask(), juce::dontSendNotification);
        }
    }
    else if (message == "capture start" || message == "processing start")
    {
        // The monitor rests while a capture or processing runs; the matching stop message starts
        // the timer again with empty graphs.
        clearUnderflowMarks();
        stopMonitor();
    }
    else if (message == "capture stop" || message == "processing stop")
        startTimer (150);
}

// Handles the three fixed buttons by address and treats any other button as a server radio.
void ConnectionTab::buttonClicked (juce::Button* b)
{
    if (b == &connectButton)
    {
        // Any state other than 0 counts as connected, so a click during a connection attempt that
        // is still waiting cancels it instead of starting another.
        const bool connected = session.getConnectionState() != 0;
        juce::Logger::writeToLog (juce::String (" connect button pressed, isConnected: ") + (connected ? "1" : "0"));
        // The connection shuts its socket before it waits for its reader,
        // whose callbacks only post jobs, so the wait here stays short.
        disconnectAsked = connected;
        if (connected)
            session.disconnectFromServer();
        else
            session.connectToServer();
        // Blocks further clicks until the session answers. During a slow connection attempt update
        // enables the button again, but not after a disconnect request, which disconnectAsked
        // records.
        connectButton.setEnabled (false);
    }
    else if (b == &resetButton)
    {
        session.reset (true);
        clearUnderflowMarks();
    }
    else if (b == &createAccountButton)
        showAccountWindow();
    else
    {
        for (size_t i = 0; i < serverButtons.size(); ++i)
        {
            if (serverButtons[i].get() != b)
                continue;
            // Radio groups also report the button that was switched off.
            if (b->getToggleState())
                session.getUserSettings().setValue ("server", int (i));
            if (auto* p = getParentComponent())
                p->repaint();
            return;
        }
    }
}

// Opens the account dialog in a window of its own, or brings forward the one that is already open.
// The window deletes itself when it is closed, which sets the safe pointer back to null, while the
// dialog component stays with the tab and is used again next time.
void ConnectionTab::showAccountWindow()
{
    if (accountWindow != nullptr)
    {
        accountWindow->toFront (true);
        return;
    }
    createAccountDialog.setSize (500, 195);
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&createAccountDialog);
    options.dialogTitle = "Create Account";
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = this;
    accountWindow = options.launchAsync();
}

// The route is only written to the settings, whereas buffer size and format go through the
// session. The ids are passed on unchanged.
void ConnectionTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &routeBox)
        session.getUserSettings().setValue ("route", routeBox.getSelectedId());
    else if (box == &bufferBox)
        session.setDelaySize (bufferBox.getSelectedId());
    else if (box == &formatBox)
        session.setFormat (formatBox.getSelectedId());
}
