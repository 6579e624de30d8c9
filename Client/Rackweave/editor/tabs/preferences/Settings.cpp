/*
 * Shows the user's options beside an account panel and writes each change straight to the
 * session's user settings. The constructor loads the stored values into the controls without
 * treating that as a change by the user, and the listener callbacks then carry edits the other
 * way. Switches are stored as "yes" or "no", and the two drop-down boxes store item numbers. The
 * account texts and time-bank rows are rebuilt when the tab is shown, and the list box draws from
 * those cached rows. Painting and layout use matching fixed coordinates, so the panels and the
 * controls on them have to be moved together.
 */
#include "Settings.h"

#include "NumberText.h"
#include "Session.h"

#include <algorithm>

namespace
{
constexpr int dunmarrowChainProduct = 14195;
constexpr int quillmoorChainProduct = 44907;
// The limit in seconds up to which a time bank is shown as minutes; from exactly this value on, a
// fixed text replaces the number.
constexpr int longestMinutesShownSeconds = 500000;

const juce::Colour transparent (0x00000000);

// Only the exact text "yes" counts as on, so a value that is empty or spelt differently reads as
// off.
bool isOn (rkw::Session& s, const char* key)
{
    return s.getUserSettings().getValue (key) == "yes";
}

void styleEntry (juce::Label& l)
{
    l.setColour (juce::Label::textColourId, juce::Colours::black);
    l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    l.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    l.setColour (juce::Label::outlineColourId, juce::Colours::white);
    l.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    l.setJustificationType (juce::Justification::centredLeft);
    l.setFont (juce::Font (14.0f));
}

// An attached label follows its owner and joins the owner's parent by itself, so captions need
// neither bounds in resized() nor a call to add them. The last argument puts it on the left of the
// owner.
void caption (juce::Label& c, const juce::String& text, juce::Component& owner)
{
    c.setText (text, juce::dontSendNotification);
    c.setFont (juce::Font (14.0f));
    c.setJustificationType (juce::Justification::centredRight);
    c.attachToComponent (&owner, true);
}

// Takes a row off the top of the area: the nominal height or what is left.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (std::min (height, area.getHeight()));
}

// Returns the width really taken, which shrinks when space runs out: with 60 left, asking for 90
// gives 60 and the next call gives 0. Callers add up these results to place controls side by side.
int takeLeft (juce::Rectangle<int>& area, int width)
{
    const int w = std::min (width, area.getWidth());
    area.removeFromLeft (w);
    return w;
}
}

Settings::Settings (rkw::Session& s) : session (s)
{
    logFileStart = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Tallowmere.txt");

    accountText.setMultiLine (true, false);
    accountText.setReadOnly (true);
    accountText.setCaretVisible (false);
    accountText.setScrollbarsShown (true);
    accountText.setColour (juce::TextEditor::backgroundColourId, transparent);
    accountText.setColour (juce::TextEditor::outlineColourId, transparent);
    accountText.setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    accountText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    accountText.setFont (juce::Font (14.0f));
    addAndMakeVisible (accountText);

    timeBankList.setModel (this);
    timeBankList.setRowHeight (18);
    timeBankList.updateContent();
    timeBankList.setColour (juce::ListBox::backgroundColourId, transparent);
    timeBankList.setColour (juce::ListBox::outlineColourId, transparent);
    addAndMakeVisible (timeBankList);

    // Ties each toggle to its label and settings key. buttonClicked() repeats the same keys and
    // the destructor lists the same buttons, so a new switch has to be added in all three places.
    struct Switch
    {
        juce::ToggleButton& button;
        const char* text;
        const char* key;
    };
    const Switch switches[] = {
        { favouritesAlertToggle, " Play system alert when favorites become available", "watchAudioAlert" },
        { bounceAlertToggle, " Play system alert when bounce completes", "bounceCompleteAudioAlert" },
        { syncAlertToggle, " Play system alert when audio is out of sync", "detectFTRT" },
        { tooltipsToggle, " Show tool tips", "showTooltips" },
        { customServerToggle, " Use custom server IP address", "setServerAddr" },
        { loggingToggle, " Enable logging", "logToFile" },
    };
    for (auto& sw : switches)
    {
        addAndMakeVisible (sw.button);
        sw.button.setButtonText (sw.text);
        // The state is set silently and before the listener is added, so loading a stored value
        // does not write it back.
        sw.button.setToggleState (isOn (session, sw.key), juce::dontSendNotification);
        sw.button.addListener (this);
    }

    auto& settings = session.getUserSettings();
    styleEntry (logFileLabel);
    logFileLabel.addListener (this);
    logFileLabel.setText (settings.getValue ("logFileName"), juce::dontSendNotification);
    // The label is never made editable, so its text changes only through the file chooser;
    // enabling it just shows whether logging is on.
    logFileLabel.setEnabled (isOn (session, "logToFile"));
    caption (logFileCaption, "File: ", logFileLabel);
    addAndMakeVisible (logFileLabel);

    const bool custom = isOn (session, "setServerAddr");
    for (auto [label, captionLabel, key, text] :
         { std::tuple { &serverAddressLabel, &serverAddressCaption, "serverAddr", "Address: " },
           std::tuple { &serverPortLabel, &serverPortCaption, "serverPort", "Port: " } })
    {
        styleEntry (*label);
        label->setText (settings.getValue (key), juce::dontSendNotification);
        label->addListener (this);
        // A single click starts editing, and losing the focus keeps the typed text instead of
        // discarding it.
        label->setEditable (true, false, false);
        caption (*captionLabel, text, *label);
        addAndMakeVisible (*label);
    }
    setServerFieldsEnabled (custom);

    logFileButton.setButtonText ("...");
    logFileButton.addListener (this);
    addAndMakeVisible (logFileButton);

    addAndMakeVisible (idleToggle);
    idleToggle.setButtonText (" Auto-remove equipment when idle longer than ");
    idleToggle.setToggleState (isOn (session, "enableIdleTimeout"), juce::dontSendNotification);
    idleToggle.addListener (this);

    addAndMakeVisible (idleBox);
    idleBox.clear (juce::dontSendNotification);
    idleBox.addSectionHeading ("Idle Timeout");
    for (int k = 1; k <= 6; ++k)
    {
        idleBox.addSeparator();
        // The item number, not the minutes, is what gets stored: number 3 stands for 15 minutes.
        // Numbers start at 1 because a combo box uses 0 for no selection.
        idleBox.addItem (juce::String (5 * k) + " min", k);
    }
    // The notification arrives later from the message loop, when onChange below is already in
    // place, so a restored selection is written back once with the same number.
    idleBox.setSelectedId (settings.getIntValue ("userTimeout"), juce::sendNotificationAsync);
    idleBox.onChange = [this] { session.getUserSettings().setValue ("userTimeout", idleBox.getSelectedId()); };

    addAndMakeVisible (uiSizeBox);
    uiSizeBox.clear (juce::dontSendNotification);
    uiSizeBox.addSectionHeading ("Interface Size");
    uiSizeBox.addItem ("Small", 1);
    uiSizeBox.addItem ("Medium", 2);
    uiSizeBox.addItem ("Large", 3);
    uiSizeBox.setSelectedId (settings.getIntValue ("uiSize"), juce::sendNotificationAsync);
    uiSizeCaption.setText ("UI size: ", juce::dontSendNotification);
    uiSizeCaption.setFont (juce::Font (14.0f));
    uiSizeCaption.setJustificationType (juce::Justification::centredLeft);
    // Here the caption is attached above its box, not to the left like the others, so it needs
    // free space over the box.
    uiSizeCaption.attachToComponent (&uiSizeBox, false);
    uiSizeBox.onChange = [this] { session.getUserSettings().setValue ("uiSize", uiSizeBox.getSelectedId()); };
}

Settings::~Settings()
{
    // Detaches the list from this object first, so that it cannot ask a half-destroyed model for
    // rows.
    timeBankList.setModel (nullptr);
    for (auto* b : { &favouritesAlertToggle, &bounceAlertToggle, &syncAlertToggle, &tooltipsToggle,
                     &customServerToggle, &loggingToggle, &idleToggle })
        b->removeListener (this);
    logFileButton.removeListener (this);
}

// The captions are switched along with the fields so that they look disabled together.
void Settings::setServerFieldsEnabled (bool on)
{
    for (auto* c : { &serverAddressLabel, &serverAddressCaption, &serverPortLabel, &serverPortCaption })
        c->setEnabled (on);
}

// This is the only place that refreshes the account panel, so data arriving while the tab stays
// open appears once it is hidden and shown again.
void Settings::visibilityChanged()
{
    if (isVisible())
        updateAccount();
}

void Settings::paint (juce::Graphics& g)
{
    // The left panel holds the options and the right one the account texts; resized() places the
    // controls inside these same areas.
    const juce::Rectangle<int> panels[] = { { 80, 50, 520, 690 }, { 700, 50, 450, 600 } };
    for (auto& r : panels)
    {
        g.setColour (juce::Colour (0x66000000));
        g.fillRect (r);
        g.setColour (juce::Colour (0x33ffffff));
        g.drawRect (r, 1);
    }
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f));
    g.drawText ("Settings", juce::Rectangle<int> (80, 65, 520, 30), juce::Justification::centredTop, true);
    g.drawText ("Account", juce::Rectangle<int> (700, 65, 450, 30), juce::Justification::centredTop, true);
    // The heading is painted, not a component, so it has to be left out by hand when there are no
    // rows. It hangs 24 above the list: with the list at 260 it covers 236 to 258, just below the
    // account text that ends at 230.
    if (! timeBankRows.empty())
    {
        g.setFont (juce::Font (14.0f));
        const auto list = timeBankList.getBounds();
        g.drawText ("Time Bank:", juce::Rectangle<int> (list.getX(), list.getY() - 24, list.getWidth(), 22),
                    juce::Justification::centredLeft, true);
    }
}

// The right side has fixed bounds, while the left column is cut row by row from the remaining
// area. With enough height the rows start at 135 for the size box, 205 for the first toggle, 365
// for the idle row, 405 for the custom server and 550 for the log file. When the height runs out,
// the remaining rows collect at the bottom edge instead of getting negative sizes.
void Settings::resized()
{
    accountText.setBounds (750, 110, 380, 120);
    timeBankList.setBounds (750, 260, 380, 370);

    auto area = getLocalBounds().withTrimmedRight (std::min (500, getWidth()));
    takeLeft (area, 135);
    takeTop (area, 135);
    const int left = area.getX();

    uiSizeBox.setBounds (left, takeTop (area, 70).getY(), 120, 30);
    for (auto* toggle : { &bounceAlertToggle, &favouritesAlertToggle, &syncAlertToggle, &tooltipsToggle })
        toggle->setBounds (left, takeTop (area, 40).getY(), 370, 30);
    idleToggle.setBounds (left, takeTop (area, 40).getY(), 310, 30);
    idleBox.setBounds (idleToggle.getRight() + 4, idleToggle.getY() + 2, 90, idleToggle.getHeight());
    customServerToggle.setBounds (left, takeTop (area, 40).getY(), 300, 30);
    serverAddressLabel.setBounds (left + 90, takeTop (area, 30).getY(), 120, 20);
    serverPortLabel.setBounds (left + 90, takeTop (area, 40).getY(), 120, 20);
    loggingToggle.setBounds (left, takeTop (area, 25).getY(), 300, 20);
    takeTop (area, 10);

    // Works on a copy, so the horizontal cuts leave the row's own position in area intact. With
    // enough width the label runs from 225 to 470 and the button starts at 480.
    auto rest = area;
    const int indent = takeLeft (rest, 90);
    const int labelWidth = takeLeft (rest, 245);
    const int gap = takeLeft (rest, 10);
    logFileLabel.setBounds (left + indent, area.getY(), labelWidth, 25);
    logFileButton.setBounds (left + indent + labelWidth + gap, area.getY(), 25, 25);
}

// Finds the control by address and stores its new state. A toggle button has already flipped when
// this is called, so getToggleState() gives the state after the click.
void Settings::buttonClicked (juce::Button* b)
{
    auto& settings = session.getUserSettings();
    auto write = [&settings, b] (const char* key) { settings.setValue (key, b->getToggleState() ? "yes" : "no"); };

    if (b == &favouritesAlertToggle)
        write ("watchAudioAlert");
    else if (b == &bounceAlertToggle)
        write ("bounceCompleteAudioAlert");
    else if (b == &syncAlertToggle)
        write ("detectFTRT");
    else if (b == &tooltipsToggle)
        write ("showTooltips");
    else if (b == &customServerToggle)
    {
        write ("setServerAddr");
        setServerFieldsEnabled (b->getToggleState());
    }
    else if (b == &loggingToggle)
    {
        write ("logToFile");
        logFileLabel.setEnabled (b->getToggleState());
        // Comes after the write, so the new choice is already in the settings when the session
        // applies them.
        session.applyLogSettings();
    }
    else if (b == &idleToggle)
    {
        write ("enableIdleTimeout");
        // The pointer is null while the tab has not been added to a parent.
        if (auto* p = getParentComponent())
            p->repaint();
    }
    else if (b == &logFileButton)
    {
        // Kept in a member because launchAsync() returns at once and the chooser has to outlive
        // the call; a local one would close its dialog at the end of this block.
        runningChooser = std::make_unique<juce::FileChooser> ("Select File", logFileStart, juce::String());
        runningChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                     [safe = juce::Component::SafePointer<Settings> (this)] (const juce::FileChooser& fc) {
                                         // The tab may be deleted while the dialog is open, in
                                         // which case the result is dropped.
                                         if (auto* self = safe.getComponent())
                                             self->logFileChosen (fc.getResult());
                                     });
    }
}

// Stores the full path before the session applies the log settings. This also happens while
// logging is off, so the path is kept for later.
void Settings::logFileChosen (const juce::File& file)
{
    if (file == juce::File())
        return;
    session.getUserSettings().setValue ("logFileName", file.getFullPathName());
    logFileLabel.setText (file.getFullPathName(), juce::dontSendNotification);
    session.applyLogSettings();
}

// Called for edits made by the user, as the code sets these labels silently. The stored text loses
// its outer spaces, while the field goes on showing what was typed. The port is stored as text and
// is not checked here.
void Settings::labelTextChanged (juce::Label* label)
{
    if (label == &serverAddressLabel)
        session.getUserSettings().setValue ("serverAddr", serverAddressLabel.getText().trim());
    else if (label == &serverPortLabel)
        session.getUserSettings().setValue ("serverPort", serverPortLabel.getText().trim());
}

// Each subscription starts with a blank line that sets it apart from the one before. An empty
// level hides the device count too, leaving only the name.
juce::String Settings::accountSummary (const rkw::AccountInfo& account)
{
    if (account.subscriptions.empty())
        return "No Subscriptions\n";
    juce::String text;
    for (auto& sub : account.subscriptions)
    {
        text << "\nSubscription:  " << sub.name << "\n";
        if (sub.level.isNotEmpty())
            text << "  Level:  " << sub.level << "\n"
                 << "  Devices:  " << juce::String (sub.devices) << "\n";
    }
    return text;
}

// A product's name is settled in three steps, later ones winning: "Product N" as the fallback,
// then the long name of the first unit with that product id, in ascending order of unit id, then
// the fixed names of the two chain products.
std::vector<std::pair<juce::String, juce::String>>
    Settings::timeBankRowsFor (const rkw::AccountInfo& account, const std::map<int, std::shared_ptr<rkw::Equip>>& units)
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    for (auto& entry : account.timeBanks)
    {
        juce::String name = "Product " + juce::String (entry.prodId);
        for (auto& [id, unit] : units)
            if (unit != nullptr && unit->prodId == entry.prodId)
            {
                name = unit->longName;
                break;
            }
        if (entry.prodId == dunmarrowChainProduct)
            name = "Dunmarrow Chain";
        else if (entry.prodId == quillmoorChainProduct)
            name = "Quillmoor Chain";
        // Dividing by 60.0 keeps the fraction: 90 seconds become 1.5, where whole-number division
        // would give 1.
        const auto time = entry.seconds < longestMinutesShownSeconds
                              ? rkw::NumberText::format (entry.seconds / 60.0, 1) + " min"
                              : juce::String ("Ravelle");
        rows.emplace_back (name, time);
    }
    // Sorts by name, character by character, so "Product 10" comes before "Product 9". Rows with
    // equal names keep the account's order.
    std::stable_sort (rows.begin(), rows.end(), [] (auto& a, auto& b) {
        return a.first.compare (b.first) < 0;
    });
    return rows;
}

// The rows have to be replaced before updateContent(), which asks getNumRows() for the new count.
// The repaint then covers the painted heading, which appears or disappears with the rows, and any
// rows whose text changed while their number did not.
void Settings::updateAccount()
{
    const auto account = session.getAccountInfo();
    accountText.setText (accountSummary (account), false);
    timeBankRows = account.timeBanks.empty() ? decltype (timeBankRows)()
                                             : timeBankRowsFor (account, session.getEquipMap());
    timeBankList.updateContent();
    repaint();
}

int Settings::getNumRows()
{
    return int (timeBankRows.size());
}

void Settings::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box may ask for a row past the end of the model, so the index is checked before it is
    // used.
    if (row < 0 || row >= int (timeBankRows.size()))
        return;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (timeBankRows[size_t (row)].first, 6, 0, width - 16, height, juce::Justification::centredLeft, true);
    g.drawText (timeBankRows[size_t (row)].second, 0, 0, width - 10, height, juce::Justification::centredRight, true);
}
