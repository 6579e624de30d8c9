/*
 * Edits the active chain: menu picks, buttons, watch list requests and received racks become a
 * result id that handleMenuResult() turns into a change of the rack tree. closingSteps() then
 * sends the configuration, rebuilds panels and meters from the tree and restores the units'
 * controls. The tree is read as unit positions followed by one terminal position, or as empty.
 * Control settings are collected from the panels' title strips into the RackA or RackB element of
 * the editor state, so they must be saved before the panels are cleared.
 */
#include "EquipTab.h"

#include "ChainMenuItem.h"
#include "DataPaths.h"
#include "DualEquipPanelComp.h"
#include "DualMeterPanelComp.h"
#include "EditorPictures.h"
#include "EquipMenuItem.h"
#include "MenuItem.h"
#include "OutputMeterPanelComp.h"
#include "OverlayDialog.h"
#include "RackModel.h"
#include "Session.h"
#include "SingleEquipPanelComp.h"
#include "SingleMeterPanelComp.h"

#include <type_traits>

using rkw::RackModel;

const juce::Colour EquipTab::selectedTextColour { 0xFFAFF2AF };
const juce::Colour EquipTab::normalTextColour { 0xFF808080 };

namespace
{
// The rows hang from this y: buttons at 32, the slots at 32 + 40 = 72 and the title strips at 32 +
// 198 = 230.
constexpr int toolbarTop = 32;

// Category token -> insert sub-menu; the order of the menu is the order below.
struct CategoryRow
{
    const char* token;
    const char* menu;
};
// The table only maps a token to a menu title. What is shown, and where, comes from firstMenus and
// secondMenus: a title added here but to neither of them would be filled and never appear.
const CategoryRow categoryRows[] = {
    { "compressor", "Compressors" },     { "limiter", "Limiters" },           { "equalizer", "Equalizers" },
    { "multi_function", "Multi Function" }, { "saturation", "Saturation" },   { "reverb", "Reverbs" },
    { "utility", "Utilities" },          { "switch1", "Analog Switch (#1)" }, { "switch2", "Analog Switch (#2)" },
    { "switch3", "Analog Switch (#3)" }, { "switch4", "Analog Switch (#4)" }, { "switch5", "Analog Switch (#5)" },
};
// These come above the separator of the insert menu, secondMenus below it. "Other", "Chains" and
// "Dual Mono" have no category token; buildInsertMenu() fills them by other means.
const char* const firstMenus[] = { "Compressors", "Limiters", "Equalizers", "Multi Function", "Saturation",
                                   "Reverbs", "Utilities", "Other", "Chains" };
const char* const secondMenus[] = { "Dual Mono", "Analog Switch (#1)", "Analog Switch (#2)", "Analog Switch (#3)",
                                    "Analog Switch (#4)", "Analog Switch (#5)" };

// The watch list asks for appends ("append equip ...", "append chain ...")
// through its action broadcaster; the tab listens to it whenever the list
// is one.
template <typename List>
void listenToWatchList (List& list, juce::ActionListener& tab, bool listen)
{
    // Decided at compile time: for a list type that is no broadcaster the listener calls are not
    // even compiled, and no append requests arrive from it.
    if constexpr (std::is_base_of_v<juce::ActionBroadcaster, List>)
    {
        if (listen)
            list.addActionListener (&tab);
        else
            list.removeActionListener (&tab);
    }
    else
    {
        juce::ignoreUnused (list, tab, listen);
    }
}

// A separator alone does not make a sub-menu worth showing.
bool hasRows (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}
}

EquipTab::EquipTab (rkw::Session& s)
    : session (s), presets (s.getPresetStore()), rack (s.getLiveRack()), watchList (s)
{
    auto& state = session.getEditorState();

    chainSelector.setTextWhenNothingSelected ("<Chain>");
    chainSelector.addItem ("Chain A", 1);
    chainSelector.addItem ("Chain B", 2);
    chainSelector.addSeparator();
    // The copy rows carry no item text, so choosing one never shows it as the
    // selector's text; the handler puts the active chain's name back.
    chainSelector.getRootMenu()->addCustomItem (3, std::make_unique<MenuItem> ("Copy A to B"), nullptr, {});
    chainSelector.getRootMenu()->addCustomItem (4, std::make_unique<MenuItem> ("Copy B to A"), nullptr, {});
    chainSelector.addListener (this);
    chainSelector.setTooltip ("Use this to select between two different active chains, which can then be compared "
                              "for quickly trying alternate settings.  Build each chain independently, or copy the "
                              "chain from one active area to another and change from there.");
    // Silent, because a notification would run comboBoxChanged(), which saves and reloads the
    // chain while the tab is still being built.
    chainSelector.setSelectedId (state.getIntAttribute ("rack_sel", 1), juce::dontSendNotification);
    addAndMakeVisible (chainSelector);

    bypassAllButton.setClickingTogglesState (true);
    bypassAllButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF808080));
    bypassAllButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFDC714));
    bypassAllButton.addListener (this);
    bypassAllButton.setTooltip ("Click here to bypass all audio processing.");
    // The listener is already attached, so a stored bypass goes through buttonClicked() and
    // reaches the session at once. When the stored value is off, the state does not change and
    // nothing is sent.
    bypassAllButton.setToggleState (state.getStringAttribute ("master_bypass") == "1", juce::sendNotificationSync);
    addAndMakeVisible (bypassAllButton);

    for (auto* b : { &clearButton, &addButton, &chainPresetsButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    presetCaption.setText ("Preset: ", juce::dontSendNotification);
    presetCaption.setFont (juce::Font (14.0f));
    presetCaption.setJustificationType (juce::Justification::centredRight);
    presetCaption.attachToComponent (&presetName, true);
    presetName.setFont (juce::Font (14.0f));
    presetName.setJustificationType (juce::Justification::centredLeft);
    presetName.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.3f));
    presetName.setColour (juce::Label::outlineColourId, juce::Colour (0xFF808080).withAlpha (0.3f));
    addAndMakeVisible (presetName);

    saveButton.setTooltip ("Updates the current preset with the currently loaded equipment and controls");
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);

    session.addActionListener (this);
    listenToWatchList (watchList, *this, true);
    addAndMakeVisible (watchList);

    selectedSlot = state.getIntAttribute ("selected", -1);
    // Runs resized() while there are no slots or meters yet, so the layout has to cope with both
    // being empty.
    setSize (1230, 670);

    backgroundPicture = EditorPictures::equipTabBackground();
    const auto folder = rkw::DataPaths::serverBackgroundsFolder();
    serverBackgrounds.clear();
    // Two of the names share one picture. A file that cannot be read gives an invalid image, which
    // paint() skips.
    for (auto [name, file] : { std::pair { "Tallowmere", "tw_bg.png" }, { "Dunmarrow Mastering", "dunm_bg.png" },
                               { "Dunmarrow", "dunm_bg.png" }, { "Quillmoor", "qm_bg.png" } })
        serverBackgrounds[name] = juce::ImageCache::getFromFile (folder.getChildFile (file));

    // The writer holds a plain pointer to the tab, so the destructor has to replace it before the
    // tab is gone.
    session.setEditorStateWriter ([this] { return saveRackState(); });
    if (! isConnected())
    {
        // Opened without a server: the units come back with the chain's
        // description on the next connection, never as an empty chain
        // saved over it.
        if (rack.getNumChildren() > 0)
            state.setAttribute (rkw::Session::rackReloadAttribute, 1);
        rack.removeAllChildren (nullptr);
    }
    // Without a connection this only leaves an empty view; with one it shows the rack as the
    // session holds it.
    rebuildChainView();
    // The link came back while no editor was open.
    if (isConnected() && chainAwaitsReload())
        reloadActiveChain();
}

// The order matters: the chain is saved while the slots still exist, since writeChainState() asks
// their title strips for the control settings, and the slots are cleared last.
EquipTab::~EquipTab()
{
    // The chain as the user leaves it, for a chain switch, the schedule or
    // the processor's state after the editor has gone.
    saveRackState();
    // Ends the session's hold on this tab; the writer set in the constructor captured it.
    session.setEditorStateWriter ({});
    session.editorStateChanged();
    // The form shows the tab's dialog content: it may not outlive the tab
    // as an empty modal window.
    if (auto* window = manageWindow.getComponent())
    {
        // The form's callback keeps only a SafePointer to the tab, so if it runs after the tab has
        // gone, no answer is applied.
        if (window->isCurrentlyModal (false))
            window->exitModalState (0);
        delete window;
    }
    storeSelection();
    session.removeActionListener (this);
    listenToWatchList (watchList, *this, false);
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            removeChildComponent (title.get());
    slots.clear();
    meters.clear();
}

// Any state other than 0 counts as connected.
bool EquipTab::isConnected() const
{
    return session.getConnectionState() != 0;
}

// The index just before the terminal position: two units and the terminal make 3 children, so 2.
// An empty rack gives 0 instead of -1.
int EquipTab::appendIndex() const
{
    return juce::jmax (0, rack.getNumChildren() - 1);
}

// rebuildChainView() reads this attribute back, so a changed selectedSlot is lost at the next
// rebuild unless it was stored first.
void EquipTab::storeSelection()
{
    session.getEditorState().setAttribute ("selected", selectedSlot);
}

// ---------------------------------------------------------------------------------------------------------
// chain view

void EquipTab::rebuildChainView()
{
    // The title strips are children of the tab, not of their slots, so they are taken out before
    // the slots that hand them over are cleared.
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            removeChildComponent (title.get());
    slots.clear();
    meters.clear();

    if (! isConnected())
        return;

    // The last child is the terminal position and gets no panel: 3 children give slots 0 and 1.
    // For an empty rack the limit is -1 and the loop does not run.
    for (int i = 0; i < rack.getNumChildren() - 1; ++i)
    {
        auto position = rack.getChild (i);
        const int left = position[RackModel::left];
        const int right = position[RackModel::right];
        // A single unit is stored with its id on both sides, as insertUnit() does, or with noUnit
        // on the right; two different ids make a dual panel.
        if (right == left || right == noUnit)
        {
            slots.push_back (std::make_unique<SingleEquipPanelComp> (i, session, position));
            meters.push_back (std::make_unique<SingleMeterPanelComp> (i, session, position));
        }
        else
        {
            slots.push_back (std::make_unique<DualEquipPanelComp> (i, session, position));
            meters.push_back (std::make_unique<DualMeterPanelComp> (i, session, position));
        }
    }
    // The output meter comes on top of one meter per slot, so a rack that is not empty has one
    // more meter than slots. resized() relies on it being the last.
    if (rack.getNumChildren() > 0)
        meters.push_back (std::make_unique<OutputMeterPanelComp> ((int) slots.size(), session));

    // Takes the stored selection, not the member's present value; callers run storeSelection()
    // before they rebuild.
    selectedSlot = session.getEditorState().getIntAttribute ("selected", 0);
    applySelectionDisplay();
    for (auto& meter : meters)
        addAndMakeVisible (*meter);
    // The new panels have no bounds until this runs.
    resized();
    repaint();
}

// Marks the selected slot and shows its title strip alone. With selectedSlot at -1 no index
// matches, so every strip is hidden and all names take the normal colour. Repeated calls are
// harmless, since adding a component to the parent it already has changes nothing.
void EquipTab::applySelectionDisplay()
{
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        auto& slot = *slots[(size_t) i];
        const bool isSelected = i == selectedSlot;
        addAndMakeVisible (slot);
        if (auto title = slot.getTitleStrip())
        {
            addChildComponent (*title);
            title->setVisible (isSelected);
        }
        slot.selected = isSelected;
        const auto colour = isSelected ? selectedTextColour : normalTextColour;
        slot.nameLabel.setColour (juce::Label::textColourId, colour);
        slot.makerLabel.setColour (juce::Label::textColourId, colour);
        slot.repaint();
    }
}

void EquipTab::paint (juce::Graphics& g)
{
    if (! g.isClipEmpty())
        g.drawImageAt (backgroundPicture, -5, 10);

    // The server's picture fills the space a title strip would take, so it is drawn only when no
    // slot is selected. At 1230 x 670 its box is 410 x 223.
    if (selectedSlot == -1)
    {
        if (const auto server = session.getUserSettings().getSelectedServer())
        {
            auto it = serverBackgrounds.find (server->name);
            if (it != serverBackgrounds.end() && it->second.isValid())
                g.drawImageWithin (it->second, 400, 300, getWidth() / 3, getHeight() / 3,
                                   juce::RectanglePlacement::centred);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.setFont (20.0f);
    // The caption takes the 40 pixels above the watch list: with a height of 670 the list starts
    // at 560 and the caption at 520.
    g.drawText ("Favorites", juce::Rectangle<int> (0, watchList.getY() - 40, getWidth(), 40),
                juce::Justification::centred, true);
}

void EquipTab::resized()
{
    bypassAllButton.setBounds (33, toolbarTop, 105, 30);
    clearButton.setBounds (185, toolbarTop, 110, 30);
    chainSelector.setBounds (getWidth() / 2 - 60, toolbarTop, 120, 30);
    chainPresetsButton.setBounds (780, toolbarTop, 130, 30);
    presetName.setBounds (chainPresetsButton.getRight() + 65, toolbarTop, 210, 30);
    saveButton.setBounds (presetName.getRight() + 5, toolbarTop, 50, 30);

    // Each slot uses 15 for its meter, 5 gap, 128 for the panel and 6 gap, 154 in all. Slot 2
    // therefore starts at 16 + 2 * 154 = 324 and its panel at 344.
    auto row = juce::Rectangle<int> (16, toolbarTop + 40, juce::jmax (0, getWidth() - 16), 123);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (i < meters.size())
            meters[i]->setBounds (row.removeFromLeft (15));
        row.removeFromLeft (5);
        slots[i]->setBounds (row.removeFromLeft (128));
        row.removeFromLeft (6);
    }
    const int n = (int) slots.size();
    // Empty bounds hide the button once the chain is long enough. Otherwise it follows the last
    // slot with the same step of 154, so a change to the widths above must be made here too: two
    // slots put it at 387.
    if (n >= maxSlotsWithAddButton)
        addButton.setBounds ({});
    else
        addButton.setBounds (154 * n + 79, toolbarTop + 85, 40, 30);
    // The loop above placed one meter per slot, which leaves the output meter for the place after
    // the last slot.
    if (! meters.empty())
        meters.back()->setBounds (row.removeFromLeft (16));
    // What remains to the right of the chain; mouseDown() opens the chain menu for a right click
    // in it.
    chainArea = row;

    // All strips share one place, since applySelectionDisplay() shows at most one of them.
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            title->setBounds (0, toolbarTop + 198, getWidth(), 433);
    watchList.setBounds (0, getHeight() - 110, getWidth(), 105);
}

void EquipTab::mouseDown (const juce::MouseEvent& e)
{
    if (! isConnected())
        return;
    // Slot bounds and chainArea are in the tab's coordinates, so the point is converted before it
    // is compared.
    const auto point = e.getEventRelativeTo (this).getPosition();
    // A left click with Ctrl held counts as a right click.
    const bool popup = e.mods.isRightButtonDown() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());
    if (popup)
    {
        if (chainArea.contains (point))
            showChainAreaMenu();
        else
            for (auto& slot : slots)
                if (slot->getBounds().contains (point))
                {
                    // The menu opens asynchronously, so the lines after this branch run before the
                    // user has picked anything. The selection itself is not moved by a right
                    // click.
                    showSlotMenu (slot->getSlotIndex());
                    break;
                }
    }
    else
    {
        // A click that hits no slot keeps the present selection.
        for (int i = 0; i < (int) slots.size(); ++i)
            if (slots[(size_t) i]->getBounds().contains (point))
            {
                selectedSlot = i;
                break;
            }
        storeSelection();
    }
    applySelectionDisplay();
    resized();
    repaint();
}

void EquipTab::updateMeters (int timerId)
{
    // Timer 1 refreshes the watch list alone; any other id refreshes the slots, the meters and the
    // selected title strip.
    if (timerId == 1)
    {
        watchList.refreshStatus (session);
        return;
    }
    for (auto& slot : slots)
        slot->updateAnalogState();
    for (auto& meter : meters)
        meter->refresh();
    // The selection may be -1 or lie past the last slot, so it is checked before it is used as an
    // index.
    if (selectedSlot >= 0 && selectedSlot < (int) slots.size())
        if (auto title = slots[(size_t) selectedSlot]->getTitleStrip())
            title->updateMeters();
}

// ---------------------------------------------------------------------------------------------------------
// messages and buttons

void EquipTab::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::Session::receivedConfigMessage)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The start of a burst is noted only when no take-in is pending. Each further message asks
        // for a new quiet period, but only until receivedRackLatestMs have passed since that
        // start, so a steady stream of messages cannot put the take-in off for ever. The unsigned
        // subtraction stays right when the millisecond counter wraps.
        if (! receivedRackTakeIn.isPending())
            receivedBurstStartMs = now;
        if (now - receivedBurstStartMs < (juce::uint32) receivedRackLatestMs)
            receivedRackTakeIn.start (receivedRackQuietMs);
    }
    else if (message.startsWith ("append equip"))
    {
        // "append equip 12" becomes unitBase + 12, the id a pick of unit 12 in the insert menu
        // gives, so both take the same path.
        handleMenuResult (unitBase + message.fromLastOccurrenceOf (" ", false, false).getIntValue(), appendIndex());
    }
    else if (message.startsWith ("append chain"))
    {
        handleMenuResult (chainBase + message.fromLastOccurrenceOf (" ", false, false).getIntValue(), appendIndex());
    }
    else if (message == rkw::Session::serverConnectedMessage)
    {
        // A take-in still waiting belongs to the time before this connection. Selection and menu
        // ids start afresh for the same reason, before the chain is brought back.
        receivedRackTakeIn.stop();
        selectedSlot = -1;
        storeSelection();
        forgetMenuIds();
        if (chainAwaitsReload())
            reloadActiveChain();
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
    {
        // The units' panels still hold the chain's settings: keep them in
        // the chain's description before the rack goes, and bring them back
        // with the next connection.
        if (! chainAwaitsReload())
        {
            // Called directly, because saveRackState() writes nothing once the connection is gone.
            // A second disconnect before the reload does not get here: the rack is empty by then,
            // and writing it would wipe the saved description.
            writeActiveChain();
            if (rack.getNumChildren() > 0)
                session.getEditorState().setAttribute (rkw::Session::rackReloadAttribute, 1);
        }
        receivedRackTakeIn.stop();
        selectedSlot = -1;
        storeSelection();
        forgetMenuIds();
        for (auto& slot : slots)
            if (auto title = slot->getTitleStrip())
                removeChildComponent (title.get());
        slots.clear();
        meters.clear();
        // Silent, so neither the session's bypass nor the stored "master_bypass" changes with the
        // display.
        bypassAllButton.setToggleState (false, juce::dontSendNotification);
        presets.currentPresetName = {};
        // Only now, after the chain has been written from it and from the panels.
        rack.removeAllChildren (nullptr);
        resized();
        repaint();
    }
}

void EquipTab::takeInReceivedRack()
{
    // Every "received config" of a burst has been heard by now; one that
    // arrives after the rack it announced was taken brings nothing new.
    const int version = session.getRackTreeVersion();
    // takenRackVersion remembers the last version adopted, so the same rack is not taken in, nor
    // its alert shown, twice.
    if (version == takenRackVersion || ! isConnected())
        return;
    takenRackVersion = version;
    // With the slots gone first, clearChain() further down finds no title strip on which to call
    // aboutToBeRemoved().
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            removeChildComponent (title.get());
    slots.clear();
    meters.clear();
    handleMenuResult (receivedRackResult, 0);
    // One alert at a time: further racks are still adopted while it is open, but without another
    // message.
    if (*removalAlertOpen)
        return;
    *removalAlertOpen = true;
    // The callback holds the shared flag itself and not the tab, so closing the alert after the
    // tab has gone is still valid.
    showAlert (this, "Alert", "Equipment was removed due to reservation conflict or idle period.",
               [open = removalAlertOpen] (int) { *open = false; });
}

void EquipTab::buttonClicked (juce::Button* button)
{
    if (button == &bypassAllButton)
    {
        const bool on = bypassAllButton.getToggleState();
        session.setBypassAll (on);
        // Stored as text, in the form the constructor compares with "1".
        session.getEditorState().setAttribute ("master_bypass", on ? "1" : "0");
    }
    else if (button == &saveButton)
    {
        // The Save and Clear buttons use the same ids as the menus; neither result reads the
        // index, so 0 will do.
        handleMenuResult (overwriteResult, 0);
    }
    else if (button == &clearButton)
    {
        handleMenuResult (clearResult, 0);
    }
    else if (button == &addButton || button == &chainPresetsButton)
    {
        juce::PopupMenu menu;
        if (button == &addButton)
            buildInsertMenu (menu);
        else
            fillChainPresetMenu (menu);
        // The menu answers later, when the tab may be gone. A result of 0 means it was dismissed.
        // appendIndex() is worked out at the pick, not at the opening, because the rack may change
        // in between.
        juce::Component::SafePointer<EquipTab> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button), [safe] (int r) {
            if (safe != nullptr && r > 0)
                safe->handleMenuResult (r, safe->appendIndex());
        });
    }
}

// ---------------------------------------------------------------------------------------------------------
// menus

void EquipTab::buildInsertMenu (juce::PopupMenu& menu)
{
    const auto units = session.getEquipList();
    const auto chains = session.getChainMap();

    // Looking up a title creates an empty sub-menu for it; hasRows() keeps the empty ones out at
    // the end.
    std::map<juce::String, juce::PopupMenu> subMenus;
    buildDualMonoMenu (subMenus["Dual Mono"]);

    for (auto& unit : units)
    {
        if (unit == nullptr || unit->category.isEmpty())
            continue;
        // Ids from chainBase on are read as server chains by handleMenuResult(), so a unit whose
        // id would land there has to be left out.
        if (unit->equipId + unitBase >= chainBase)
        {
            juce::Logger::writeToLog ("Unit " + juce::String (unit->equipId)
                                      + " left out of the insert menu: its id is beyond the unit range");
            continue;
        }
        // A unit is listed under each of its categories with the same result id:
        // "compressor/limiter" puts it in both Compressors and Limiters. A token without a row
        // goes to "Other", and "chain" is passed over because chains have their own loop below.
        for (auto& token : juce::StringArray::fromTokens (unit->category, "/", ""))
        {
            if (token == "chain")
                continue;
            juce::String target = "Other";
            for (auto& row : categoryRows)
                if (token == row.token)
                    target = row.menu;
            subMenus[target].addCustomItem (unitBase + unit->equipId, EquipMenuItem::create (unit->longName, unit, &session),
                                            nullptr, unit->longName);
        }
    }

    // The server's own chain numbers, whatever they start from.
    for (const auto& [i, entry] : chains)
    {
        if (entry == nullptr)
            continue;
        // The same guard for chains: the index must fit between chainBase and factoryPresetBase.
        if (i < 0 || i >= factoryPresetBase - chainBase)
        {
            juce::Logger::writeToLog ("Chain " + juce::String (i)
                                      + " left out of the insert menu: its index is outside the chain range");
            continue;
        }
        auto& chain = *entry;
        // The chain's first unit stands for the whole chain in the status column. It stays null
        // when the chain has no positions or its equipment does not contain that unit.
        std::shared_ptr<rkw::Equip> first;
        if (! chain.positions.empty())
            if (auto f = chain.equipment.find (chain.positions.front().first); f != chain.equipment.end())
                first = f->second;
        subMenus["Chains"].addCustomItem (chainBase + i, EquipMenuItem::create (chain.name, first, &session), nullptr,
                                          chain.name);
    }

    for (auto* name : firstMenus)
        if (hasRows (subMenus[name]))
            menu.addSubMenu (name, subMenus[name]);
    menu.addSeparator();
    for (auto* name : secondMenus)
        if (hasRows (subMenus[name]))
            menu.addSubMenu (name, subMenus[name]);
}

// Creates the "DualMono" element on first use, so null means only that there is no user server
// element. The element belongs to the preset document; callers must not delete it.
juce::XmlElement* EquipTab::userDualMono()
{
    if (presets.userServer == nullptr)
        return nullptr;
    if (auto* entries = presets.userServer->getChildByName ("DualMono"))
        return entries;
    return presets.userServer->createNewChildElement ("DualMono");
}

void EquipTab::buildDualMonoMenu (juce::PopupMenu& subMenu)
{
    // The ids are handed out anew at each build, so an id is good only until the next build or
    // forgetMenuIds().
    dualMonoIds.clear();
    auto* entries = userDualMono();
    if (entries == nullptr)
        return;
    int nextId = dualMonoBase;
    for (auto* entry : entries->getChildIterator())
    {
        // Keeps the pairs within their own range of idsPerRange ids.
        if (nextId >= dualMonoBase + idsPerRange)
        {
            juce::Logger::writeToLog ("Dual Mono menu full: later pairs are left out");
            break;
        }
        const int leftId = entry->getIntAttribute ("left");
        const int rightId = entry->getIntAttribute ("right");
        auto left = session.getEquip (leftId);
        auto right = session.getEquip (rightId);
        // A pair with a unit the session does not know takes no id: if the first pair is skipped,
        // the second gets dualMonoBase.
        if (left == nullptr || right == nullptr)
            continue;
        dualMonoIds[nextId] = { leftId, rightId };
        // The copy number is cut from the name, so "Comp (#1)" labels the pair as "Comp".
        auto name = left->longName.contains (" (#") ? left->longName.upToFirstOccurrenceOf (" (#", false, false)
                                                     : left->longName;
        subMenu.addCustomItem (nextId, std::make_unique<ChainMenuItem> (name, std::vector { left, right }, &session, 1),
                               nullptr, name);
        ++nextId;
    }
}

juce::PopupMenu EquipTab::buildSlotMenu (int slot)
{
    juce::PopupMenu menu;
    menu.addItem (removeResult, "Remove");
    auto unit = session.getEquip (rack.getChild (slot)[RackModel::left]);
    // The left unit decides whether anything may be inserted before this slot. A unit of category
    // "chain" refuses it, which keeps a server chain's units together.
    if (unit != nullptr && unit->category != "chain" && unit->getModel() != "RND_SUM")
    {
        juce::PopupMenu insert;
        buildInsertMenu (insert);
        menu.addSeparator();
        menu.addSubMenu ("Insert", insert);
    }
    return menu;
}

juce::PopupMenu EquipTab::buildChainAreaMenu()
{
    juce::PopupMenu menu;
    menu.addItem (clearResult, "Clear All");
    menu.addSeparator();
    buildInsertMenu (menu);
    return menu;
}

// The slot index is the one from the opening of the menu. By the time of the pick the rack may be
// shorter, so handleMenuResult() and the inserts check or clamp it.
void EquipTab::showSlotMenu (int slot)
{
    juce::Component::SafePointer<EquipTab> safe (this);
    buildSlotMenu (slot).showMenuAsync (juce::PopupMenu::Options(), [safe, slot] (int r) {
        if (safe != nullptr && r > 0)
            safe->handleMenuResult (r, slot);
    });
}

void EquipTab::showChainAreaMenu()
{
    juce::Component::SafePointer<EquipTab> safe (this);
    buildChainAreaMenu().showMenuAsync (juce::PopupMenu::Options(), [safe] (int r) {
        if (safe != nullptr && r > 0)
            safe->handleMenuResult (r, safe->appendIndex());
    });
}

// After this a late pick of a preset or dual mono entry finds no match; it is logged and inserts
// nothing. Unit and chain ids are computed from their numbers and need no map.
void EquipTab::forgetMenuIds()
{
    factoryPresetIds.clear();
    userPresetIds.clear();
    dualMonoIds.clear();
}

void EquipTab::fillChainPresetMenu (juce::PopupMenu& menu)
{
    factoryPresetIds.clear();
    userPresetIds.clear();
    juce::PopupMenu factory, user;
    // nextId is passed by reference through all levels of the preset tree, so ids stay unique
    // across sub-menus. The last id given is inclusive: base + idsPerRange - 1.
    int nextId = factoryPresetBase;
    if (presets.factoryRackPresets != nullptr)
        addChainPresetItems (factory, factoryPresetIds, nextId, factoryPresetBase + idsPerRange - 1,
                             presets.factoryRackPresets, {}, false);
    nextId = userPresetBase;
    if (presets.userRackPresets != nullptr)
        addChainPresetItems (user, userPresetIds, nextId, userPresetBase + idsPerRange - 1, presets.userRackPresets,
                             {}, true);
    if (factory.getNumItems() > 0)
        menu.addSubMenu ("Factory", factory);
    if (user.getNumItems() > 0)
        menu.addSubMenu ("User", user);
}

// Walks the preset tree to mirror its categories as sub-menus. Each id is tied to a path of child
// positions plus tag and name instead of an element pointer, so a pick can be checked against the
// document as it is by then.
void EquipTab::addChainPresetItems (juce::PopupMenu& menu, PresetIds& ids, int& nextId, int lastId,
                                    juce::XmlElement* parent, std::vector<int> path, bool userSide)
{
    auto full = [&] {
        if (nextId <= lastId)
            return false;
        juce::Logger::writeToLog ("Chain Presets menu full: later entries are left out");
        return true;
    };
    // Each user level, the root included, starts with an entry that points at the category itself;
    // loadUserChainPreset() opens the form for it.
    if (userSide)
    {
        if (full())
            return;
        ids[nextId] = { path, parent->getTagName(), parent->getStringAttribute ("name") };
        menu.addItem (nextId++, "Add / Remove...");
    }
    int childIndex = 0;
    for (auto* child : parent->getChildIterator())
    {
        auto childPath = path;
        // Children of any tag are counted, because resolve() steps with getChildElement(), which
        // counts them all. Path { 2, 0 } is the first child of the root's third child.
        childPath.push_back (childIndex++);
        if (child->hasTagName ("Category"))
        {
            juce::PopupMenu sub;
            addChainPresetItems (sub, ids, nextId, lastId, child, childPath, userSide);
            menu.addSubMenu (child->getStringAttribute ("name"), sub);
        }
        else if (child->hasTagName ("Preset"))
        {
            if (full())
                return;
            ids[nextId] = { childPath, "Preset", child->getStringAttribute ("name") };
            std::vector<std::shared_ptr<rkw::Equip>> units;
            // Collects the units for the row's status column. Entries without an id, or with a
            // unit the session does not know, are passed over.
            for (auto* slot : child->getChildIterator())
            {
                auto addUnit = [&] (const juce::XmlElement& e) {
                    if (e.hasAttribute ("id"))
                        if (auto unit = session.getEquip (e.getIntAttribute ("id")))
                            units.push_back (unit);
                };
                if (slot->hasTagName ("Dual"))
                    for (auto* single : slot->getChildIterator())
                        addUnit (*single);
                else if (slot->hasTagName ("Single"))
                    addUnit (*slot);
            }
            const auto name = child->getStringAttribute ("name");
            menu.addCustomItem (nextId++, std::make_unique<ChainMenuItem> (name, units, &session, 0), nullptr, {});
        }
    }
}

// Follows the path and then compares tag and name, so an entry that was moved, renamed or deleted
// since the menu was built gives null instead of its neighbour. A null root or a step past the
// last child also ends in null.
juce::XmlElement* EquipTab::resolve (juce::XmlElement* root, const PresetPath& path)
{
    auto* element = root;
    for (int step : path.steps)
    {
        if (element == nullptr)
            return nullptr;
        element = element->getChildElement (step);
    }
    if (element == nullptr || ! element->hasTagName (path.tag) || element->getStringAttribute ("name") != path.name)
        return nullptr;
    return element;
}

// ---------------------------------------------------------------------------------------------------------
// the dispatcher

void EquipTab::handleMenuResult (int resultId, int index)
{
    // Noted before anything changes: an empty rack has no terminal position yet. The preset
    // loaders may alter it through the reference.
    bool addTerminal = rack.getNumChildren() == 0;
    const juce::XmlElement* loaded = nullptr;
    bool inserted = false;

    if (resultId == clearResult)
        clearChain();
    else if (resultId == removeResult)
    {
        // Also covers an index taken before the rack became shorter.
        if (index >= 0 && index < (int) slots.size())
            removeSlot (index);
    }
    else if (resultId == overwriteResult)
        confirmOverwritePreset();
    else if (resultId >= dualMonoBase)
    {
        insertDualMono (resultId, index);
        inserted = true;
    }
    else if (resultId >= userPresetBase)
    {
        loaded = loadUserChainPreset (resultId, addTerminal);
        inserted = true;
    }
    else if (resultId >= factoryPresetBase)
    {
        loaded = loadFactoryChainPreset (resultId, addTerminal);
        inserted = true;
    }
    else if (resultId >= chainBase)
    {
        insertServerChain (resultId, index);
        inserted = true;
    }
    else if (resultId >= unitBase)
    {
        insertUnit (resultId, index);
        inserted = true;
    }
    else if (resultId == receivedRackResult)
        adoptReceivedRack();

    if (inserted)
    {
        // An insert that found nothing to insert leaves an empty tree empty.
        if (addTerminal && rack.getNumChildren() > 0)
            rack.appendChild (session.createRackPosition (noUnit, noUnit), nullptr);
        // Applied after the terminal was appended, because writeChainState() stores an Audio
        // element for the terminal too and they are matched by position.
        if (loaded != nullptr)
            applyAudioState (rack, loaded);
    }
    // Must precede closingSteps(), whose rebuild reads the stored selection.
    storeSelection();
    forgetMenuIds();
    // Runs for every id, also when a lookup failed or, for overwriteResult, when the question is
    // still open.
    closingSteps (loaded);
}

// The rebuild has to come before restoreUnitStates(), which loads settings into the title strips
// of the new slots.
void EquipTab::closingSteps (const juce::XmlElement* loaded)
{
    session.sendConfiguration();
    rebuildChainView();
    // Each change of the chain ends an active bypass. The notification passes through
    // buttonClicked(), so the session and the stored attribute follow.
    bypassAllButton.setToggleState (false, juce::sendNotificationSync);
    restoreUnitStates (rack, loaded);
}

// Empties the tree but not the slots: the old panels stay until rebuildChainView() replaces them.
void EquipTab::clearChain()
{
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            title->aboutToBeRemoved();
    rack.removeAllChildren (nullptr);
    selectedSlot = -1;
    setCurrentPresetName ({});
}

bool EquipTab::isChainUnitId (int equipId) const
{
    auto unit = session.getEquip (equipId);
    return unit != nullptr && unit->category == "chain";
}

// Removes one ordinary unit, or the whole run of chain units around the slot. The caller has to
// make sure that slotIndex is within slots.
void EquipTab::removeSlot (int slotIndex)
{
    auto& slot = *slots[(size_t) slotIndex];
    if (! slot.isChainUnit())
    {
        if (auto title = slot.getTitleStrip())
            title->aboutToBeRemoved();
        // Two children are the last unit and the terminal; a terminal is not left alone in the
        // tree.
        if (rack.getNumChildren() == 2)
            rack.removeAllChildren (nullptr);
        else
            rack.removeChild (slotIndex, nullptr);
        // Keeps the selection on a real slot. With three units and slot 2 selected, removing one
        // leaves 3 children, 2 >= 2 holds and slot 0 is selected.
        if (rack.getNumChildren() == 0)
            selectedSlot = -1;
        else if (selectedSlot >= rack.getNumChildren() - 1)
            selectedSlot = 0;
        return;
    }

    // Walks back to the first unit of the run, then removes at that same index while chain units
    // keep moving into it. With an equalizer, two chain units and a compressor, slot 2 gives start
    // 1, and the equalizer and compressor remain.
    int start = slotIndex;
    while (start > 0 && slots[(size_t) start - 1]->isChainUnit())
        --start;
    while (start < rack.getNumChildren() && isChainUnitId (rack.getChild (start)[RackModel::left]))
        rack.removeChild (start, nullptr);
    // Only the terminal is left, so it goes too.
    if (rack.getNumChildren() <= 1)
        rack.removeAllChildren (nullptr);
    setCurrentPresetName ({});
    selectedSlot = -1;
}

void EquipTab::insertUnit (int resultId, int index)
{
    const int id = resultId - unitBase;
    // An index equal to the child count appends; anything beyond is pulled back.
    index = juce::jlimit (0, rack.getNumChildren(), index);
    rack.addChild (session.createRackPosition (id, id), index, nullptr);
    // True when the new unit sits right before the terminal: index 1 in a rack of one unit and
    // terminal gives 3 = 1 + 2 children. The new position then takes over the terminal's link and
    // gains, and the terminal is reset. In an empty rack there is no terminal yet, so this is
    // skipped.
    if (rack.getNumChildren() == index + 2)
    {
        auto added = rack.getChild (index);
        auto next = rack.getChild (index + 1);
        for (auto* p : { &RackModel::link, &RackModel::gainLeft, &RackModel::gainRight })
            added.setProperty (*p, next[*p], nullptr);
        next.setProperty (RackModel::link, true, nullptr);
        next.setProperty (RackModel::gainLeft, 0, nullptr);
        next.setProperty (RackModel::gainRight, 0, nullptr);
    }
    selectedSlot = index;
}

void EquipTab::insertDualMono (int resultId, int index)
{
    auto it = dualMonoIds.find (resultId);
    // The map holds the pairs of the last menu built, so an id forgotten since then inserts
    // nothing.
    if (it == dualMonoIds.end())
    {
        juce::Logger::writeToLog ("Dual Mono entry " + juce::String (resultId) + " is no longer offered");
        return;
    }
    index = juce::jlimit (0, rack.getNumChildren(), index);
    rack.addChild (session.createRackPosition (it->second.first, it->second.second), index, nullptr);
    selectedSlot = index;
    setCurrentPresetName ({});
}

void EquipTab::insertServerChain (int resultId, int index)
{
    const auto chains = session.getChainMap();
    auto it = chains.find (resultId - chainBase);
    if (it == chains.end() || it->second == nullptr)
        return;
    selectedSlot = -1;
    index = juce::jlimit (0, rack.getNumChildren(), index);
    int i = 0;
    for (auto [left, right] : it->second->positions)
    {
        // Keeps the chain's order: three positions inserted at 2 land at 2, 3 and 4. The first of
        // them ends up selected, and a chain without positions leaves nothing selected.
        rack.addChild (session.createRackPosition (left, right), index + i++, nullptr);
        selectedSlot = index;
    }
    setCurrentPresetName ({});
}

// Adds positions only; the terminal is left to the callers, which know whether one is needed.
// Children with other tags, such as Audio, are ignored here.
void EquipTab::appendPositionsFromXml (const juce::XmlElement* chainElement)
{
    if (chainElement == nullptr)
        return;
    for (auto* child : chainElement->getChildIterator())
    {
        if (child->hasTagName ("Single"))
        {
            const int id = child->getIntAttribute ("id");
            if (session.getEquip (id) != nullptr)
                rack.appendChild (session.createRackPosition (id, id), nullptr);
            else
                juce::Logger::writeToLog ("Chain entry for unit " + juce::String (id) + " skipped: the server does not list it");
        }
        else if (child->hasTagName ("Dual") && child->getNumChildElements() >= 2)
        {
            const int leftId = child->getChildElement (0)->getIntAttribute ("id");
            const int rightId = child->getChildElement (1)->getIntAttribute ("id");
            // A pair is added only when both of its units are known; half a pair is dropped whole.
            if (session.getEquip (leftId) != nullptr && session.getEquip (rightId) != nullptr)
                rack.appendChild (session.createRackPosition (leftId, rightId), nullptr);
        }
    }
    selectedSlot = chainElement->getNumChildElements() > 0 ? 0 : -1;
}

const juce::XmlElement* EquipTab::loadFactoryChainPreset (int resultId, bool& addTerminal)
{
    auto it = factoryPresetIds.find (resultId);
    auto* preset = it != factoryPresetIds.end() ? resolve (presets.factoryRackPresets, it->second) : nullptr;
    // Checked before the rack is emptied, so a stale id leaves the present chain alone.
    if (preset == nullptr)
    {
        juce::Logger::writeToLog ("Factory chain preset " + juce::String (resultId) + " is no longer listed");
        return nullptr;
    }
    rack.removeAllChildren (nullptr);
    appendPositionsFromXml (preset);
    // Emptying the rack removed its terminal as well, so a new one is needed even if the rack was
    // not empty when the dispatch began.
    if (rack.getNumChildren() > 0)
        addTerminal = true;
    selectedSlot = 0;
    setCurrentPresetName ({});
    // Points into the preset document and is used only within the same dispatch, for the audio
    // settings and the unit states.
    return preset;
}

const juce::XmlElement* EquipTab::loadUserChainPreset (int resultId, bool& addTerminal)
{
    auto it = userPresetIds.find (resultId);
    auto* element = it != userPresetIds.end() ? resolve (presets.userRackPresets, it->second) : nullptr;
    if (element == nullptr)
    {
        juce::Logger::writeToLog ("User chain preset " + juce::String (resultId) + " is no longer listed");
        return nullptr;
    }
    // The "Add / Remove..." entries resolve to the root or a category. They open the form and
    // leave the rack untouched, so no terminal may be added.
    if (element->hasTagName ("RackPresets") || element->hasTagName ("Category"))
    {
        addTerminal = false;
        showManageMenuDialog (element, it->second);
        showCurrentPresetName();
        return nullptr;
    }
    rack.removeAllChildren (nullptr);
    appendPositionsFromXml (element);
    if (rack.getNumChildren() > 0)
        addTerminal = true;
    // Unlike a factory preset, a user preset becomes the current one, which enables the Save
    // button.
    setCurrentPresetName (element->getStringAttribute ("name"));
    return element;
}

// Replaces the rack with the named description from the editor state. The rack is emptied even
// when there is no such description; the caller learns through hadChildren whether there was
// anything to load.
juce::XmlElement* EquipTab::loadRackElement (const juce::String& name, bool& hadChildren)
{
    auto* element = session.getEditorState().getChildByName (name);
    clearChain();
    hadChildren = element != nullptr && element->getNumChildElements() > 0;
    if (hadChildren)
        appendPositionsFromXml (element);
    setCurrentPresetName ({});
    return element;
}

void EquipTab::adoptReceivedRack()
{
    clearChain();
    auto received = session.getRackTree();
    if (received != rack)
    {
        rack.copyPropertiesFrom (received, nullptr);
        rack.removeAllChildren (nullptr);
        // A tree node can have only one parent, so the positions are copied instead of moved
        // across.
        for (auto position : received)
            rack.appendChild (position.createCopy(), nullptr);
    }
    received.removeAllChildren (nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// user presets

void EquipTab::setCurrentPresetName (const juce::String& name)
{
    presets.currentPresetName = name;
    showCurrentPresetName();
}

void EquipTab::showCurrentPresetName()
{
    const auto name = presets.currentPresetName;
    presetName.setText (name, juce::dontSendNotification);
    presetName.setEnabled (name.isNotEmpty());
    // Saving needs a name to overwrite, so the button is off without one.
    saveButton.setEnabled (name.isNotEmpty());
}

// A failed write is logged and shown, but the change stays in the document in memory.
void EquipTab::writeUserPresets()
{
    if (! presets.saveUserDocument())
    {
        juce::Logger::writeToLog ("ERROR, the chain presets could not be written to " + presets.userFile.getFullPathName());
        showAlert (this, "Alert", "The chain presets could not be saved to " + presets.userFile.getFullPathName(), nullptr);
    }
}

void EquipTab::showManageMenuDialog (juce::XmlElement* parent, const PresetPath& path)
{
    // One form at a time; a second request is dropped while the first is open.
    if (manageDialog != nullptr)
        return;
    manageDialog = std::make_unique<ManageMenuDialog> (*parent);
    manageDialog->setSize (350, 170);
    juce::DialogWindow::LaunchOptions options;
    // The tab keeps ownership of the form, so that finishManageMenuDialog() can still read the
    // answer when the window closes.
    options.content.setNonOwned (manageDialog.get());
    options.dialogTitle = "Add Cetegory/Preset";
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    auto* window = options.launchAsync();
    manageWindow = window;
    juce::Component::SafePointer<EquipTab> safe (this);
    // The path is captured, not the element pointer, which could be dangling by the time the form
    // closes. The modal result is ignored, since the form itself holds the answer.
    juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create ([safe, path] (int) {
        if (safe != nullptr)
            safe->finishManageMenuDialog (path);
    }));
}

void EquipTab::finishManageMenuDialog (const PresetPath& path)
{
    // Taking the form out of the member lets a new one be opened, and the local pointer deletes
    // this one on return.
    auto dialog = std::move (manageDialog);
    if (dialog == nullptr)
        return;
    // The document may have changed while the form was open.
    auto* parent = presets.userRackPresets != nullptr ? resolve (presets.userRackPresets, path) : nullptr;
    applyManageMenuAnswer (*dialog, parent);
}

void EquipTab::applyManageMenuAnswer (const ManageMenuDialog& dialog, juce::XmlElement* parent)
{
    if (! dialog.confirmed)
    {
        setCurrentPresetName ({});
        return;
    }
    if (parent == nullptr)
    {
        juce::Logger::writeToLog ("ERROR, the chain presets changed while the form was open; nothing was added or removed");
        return;
    }
    const auto name = dialog.nameLabel.getText();
    if (dialog.isAdd() && name.isNotEmpty())
    {
        if (dialog.isCategory())
        {
            parent->createNewChildElement ("Category")->setAttribute ("name", name);
        }
        else
        {
            bool taken = false;
            // Names are compared within this one category only, and a sub-category's name counts
            // as taken too.
            for (auto* child : parent->getChildIterator())
                taken = taken || child->getStringAttribute ("name") == name;
            if (taken)
            {
                showAlert (this, "Alert", "A preset with that name already exists!", nullptr);
            }
            else
            {
                auto* preset = parent->createNewChildElement ("Preset");
                preset->setAttribute ("name", name);
                writeChainState (*preset);
                setCurrentPresetName (name);
            }
        }
    }
    else if (! dialog.isAdd())
    {
        const auto entry = dialog.entryBox.getText();
        for (auto* child : parent->getChildIterator())
            if (child->getStringAttribute ("name") == entry)
            {
                parent->removeChildElement (child, true);
                // The iteration must stop here, because the element it stands on has just been
                // deleted.
                break;
            }
        setCurrentPresetName ({});
    }
    showCurrentPresetName();
    writeUserPresets();
}

void EquipTab::confirmOverwritePreset()
{
    const auto name = presets.currentPresetName;
    if (name.isEmpty() || presets.userRackPresets == nullptr)
        return;
    // Searches depth first through nested categories and returns the first preset with the name.
    std::function<juce::XmlElement* (juce::XmlElement*)> find = [&] (juce::XmlElement* e) -> juce::XmlElement* {
        for (auto* child : e->getChildIterator())
        {
            if (child->hasTagName ("Preset") && child->getStringAttribute ("name") == name)
                return child;
            if (auto* inner = find (child))
                return inner;
        }
        return nullptr;
    };
    auto* preset = find (presets.userRackPresets);
    if (preset == nullptr)
        return;
    juce::Component::SafePointer<EquipTab> safe (this);
    showChoice (this, "Alert", "Are you sure you want to overwrite preset \"" + name + "\"", "Yes", "Cancel",
                [safe, name] (bool yes) {
                    // Only the name is carried over to the answer; the element found above serves
                    // just to decide whether to ask.
                    if (safe != nullptr && yes)
                        safe->overwritePreset (name);
                });
}

void EquipTab::overwritePreset (const juce::String& name)
{
    // Looked up again: the document may have changed while the question was open.
    juce::XmlElement* preset = nullptr;
    std::function<void (juce::XmlElement*)> find = [&] (juce::XmlElement* e) {
        for (auto* child : e->getChildIterator())
        {
            // Ends the loops of the outer levels as well once a match was found further in.
            if (preset != nullptr)
                return;
            if (child->hasTagName ("Preset") && child->getStringAttribute ("name") == name)
                preset = child;
            else
                find (child);
        }
    };
    if (presets.userRackPresets != nullptr)
        find (presets.userRackPresets);
    if (preset == nullptr)
        return;
    // Removes the children but keeps the attributes, so the preset's name survives.
    preset->deleteAllChildElements();
    writeChainState (*preset);
    writeUserPresets();
}

// ---------------------------------------------------------------------------------------------------------
// chains A and B

void EquipTab::writeChainState (juce::XmlElement& target)
{
    // Writes the unit settings first and then one Audio element per tree position, terminal
    // included: two units give three. It only appends, so a target that is used again has to be
    // emptied beforehand.
    for (auto& slot : slots)
        if (auto title = slot->getTitleStrip())
            title->saveState (target);
    for (auto position : rack)
    {
        auto* audio = target.createNewChildElement ("Audio");
        audio->setAttribute ("link", (int) position[RackModel::link]);
        audio->setAttribute ("mid_side", (int) position[RackModel::midSide]);
        audio->setAttribute ("gain_left", (double) position[RackModel::gainLeft]);
        audio->setAttribute ("gain_right", (double) position[RackModel::gainRight]);
        audio->setAttribute ("gain_link", (int) position[RackModel::gainLink]);
        audio->setAttribute ("analog", (bool) position[RackModel::analog] ? 1 : 0);
        audio->setAttribute ("mix", (double) position[RackModel::mix]);
        audio->setAttribute ("in", (int) position[RackModel::in]);
    }
}

// Matches Audio elements to positions purely by order. Surplus elements are ignored, and positions
// without one keep their values. A missing attribute gets its default, for example 1.0 for gains
// and mix. The tree is passed by value, but the copy refers to the same data.
void EquipTab::applyAudioState (juce::ValueTree rack, const juce::XmlElement* description)
{
    if (description == nullptr)
        return;
    int k = 0;
    for (auto* audio : description->getChildWithTagNameIterator ("Audio"))
    {
        if (k >= rack.getNumChildren())
            break;
        auto position = rack.getChild (k++);
        position.setProperty (RackModel::link, audio->getIntAttribute ("link", 0), nullptr);
        position.setProperty (RackModel::midSide, audio->getIntAttribute ("mid_side", 0), nullptr);
        position.setProperty (RackModel::gainLeft, audio->getDoubleAttribute ("gain_left", 1.0), nullptr);
        position.setProperty (RackModel::gainRight, audio->getDoubleAttribute ("gain_right", 1.0), nullptr);
        position.setProperty (RackModel::gainLink, audio->getIntAttribute ("gain_link", 1), nullptr);
        position.setProperty (RackModel::analog, audio->getBoolAttribute ("analog", false), nullptr);
        position.setProperty (RackModel::mix, audio->getDoubleAttribute ("mix", 1.0), nullptr);
        position.setProperty (RackModel::in, audio->getIntAttribute ("in", 1), nullptr);
    }
}

void EquipTab::restoreUnitStates (juce::ValueTree tree, const juce::XmlElement* description)
{
    if (description != nullptr)
    {
        // With a description, settings are matched by unit id instead of position, so a skipped
        // entry does not shift the others. A pair must match on both sides.
        for (auto* child : description->getChildIterator())
        {
            if (child->hasTagName ("Single"))
            {
                const int id = child->getIntAttribute ("id");
                for (auto& slot : slots)
                    if (slot->getEquipId() == id)
                        if (auto title = slot->getTitleStrip())
                            title->loadState (child);
            }
            else if (child->hasTagName ("Dual") && child->getNumChildElements() >= 2)
            {
                const int leftId = child->getChildElement (0)->getIntAttribute ("id");
                const int rightId = child->getChildElement (1)->getIntAttribute ("id");
                for (auto& slot : slots)
                    if (slot->getEquipId() == leftId && slot->getRightEquipId() == rightId)
                        if (auto title = slot->getTitleStrip())
                            title->loadState (child);
            }
        }
        return;
    }
    for (int i = 0; i < (int) slots.size() && i < tree.getNumChildren(); ++i)
    {
        auto position = tree.getChild (i);
        // Without a description, only positions not seen before are given a null state. The mark
        // is kept in the tree, so it survives the panels being rebuilt and a unit already in use
        // is not treated as new again.
        if ((bool) position[RackModel::initialized])
            continue;
        position.setProperty (RackModel::initialized, true, nullptr);
        if (auto title = slots[(size_t) i]->getTitleStrip())
            title->loadState (nullptr);
    }
}

// Returns whether anything was written; the session also calls it as its editor state writer.
bool EquipTab::saveRackState()
{
    // While disconnected, or until the chain is back after a lost link or a
    // restart, the rack is empty: saving would overwrite the chain the user
    // built with nothing.
    if (! isConnected() || chainAwaitsReload())
        return false;
    writeActiveChain();
    return true;
}

// Makes no check of its own: callers must be sure that the rack and the slots still hold the
// chain. A "rack_sel" of 1 means RackA, any other value RackB.
void EquipTab::writeActiveChain()
{
    auto& state = session.getEditorState();
    const auto name = state.getIntAttribute ("rack_sel", 1) == 1 ? "RackA" : "RackB";
    auto* description = state.getChildByName (name);
    if (description == nullptr)
        description = state.createNewChildElement (name);
    // writeChainState() only appends, so without this each save would add another copy of the
    // chain.
    description->deleteAllChildElements();
    writeChainState (*description);
}

bool EquipTab::chainAwaitsReload() const
{
    return session.getEditorState().getBoolAttribute (rkw::Session::rackReloadAttribute, false);
}

void EquipTab::reloadActiveChain()
{
    auto& state = session.getEditorState();
    // While this mark is set saveRackState() refuses to write, and each new connection would
    // reload the chain again.
    state.removeAttribute (rkw::Session::rackReloadAttribute);
    reloadChain (state.getIntAttribute ("rack_sel", 1) == 1 ? "RackA" : "RackB");
}

void EquipTab::reloadChain (const juce::String& name)
{
    bool hadChildren = false;
    auto* description = loadRackElement (name, hadChildren);
    // The terminal is added only when at least one listed unit was found, which leaves a rack
    // without units empty.
    if (hadChildren && rack.getNumChildren() > 0)
        rack.appendChild (session.createRackPosition (noUnit, noUnit), nullptr);
    // After the terminal, for the same reason as in handleMenuResult(): the last Audio element
    // belongs to it.
    if (description != nullptr)
        applyAudioState (rack, description);
    storeSelection();
    forgetMenuIds();
    closingSteps (description);
}

void EquipTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &chainSelector)
        return;
    // Saves the chain being left. "rack_sel" must still name that chain here, because
    // writeActiveChain() picks its target by it.
    saveRackState();
    auto& state = session.getEditorState();
    const int active = state.getIntAttribute ("rack_sel", 1);
    const int id = chainSelector.getSelectedId();
    auto copy = [&state] (const char* from, const char* to) {
        auto* source = state.getChildByName (from);
        auto* target = state.getChildByName (to);
        // Nothing is copied unless both descriptions exist. The children are duplicated, since an
        // element owns its children and both chains must remain independent.
        if (source == nullptr || target == nullptr)
            return;
        target->deleteAllChildElements();
        for (auto* child : source->getChildIterator())
            target->addChildElement (new juce::XmlElement (*child));
    };

    if (id == 1 || id == 2)
    {
        reloadChain (id == 1 ? "RackA" : "RackB");
        state.setAttribute ("rack_sel", id);
    }
    else if (id == 3 || id == 4)
    {
        copy (id == 3 ? "RackA" : "RackB", id == 3 ? "RackB" : "RackA");
        // True when the copy has overwritten the active chain: A to B while B is active, or B to A
        // while A is active. Otherwise the rack on screen is unchanged and needs no reload.
        const bool reloadNow = (id == 3) != (active == 1);
        // Puts the active chain's own row back as the selection, so the copy row can be chosen
        // again later.
        chainSelector.setText (active == 1 ? "Chain A" : "Chain B", juce::sendNotificationAsync);
        if (reloadNow)
            reloadChain (active == 1 ? "RackA" : "RackB");
    }
    session.editorStateChanged();
}
