/*
 * Keeps a row of tiles in step with the favourites stored for the current server. The tiles are
 * built from the user settings when the session is connected and dropped when it disconnects, and
 * a timed refresh writes each unit's status into its tile. That status text is then the state
 * other steps rely on: it decides whether a double click or the context menu may ask for the unit
 * to be appended. Both menus answer asynchronously with a number, which is turned back into a
 * unit, a chain or a tile when it arrives. A change to the tiles needs resized() afterwards, as it
 * places them and the add button.
 */
#include "WatchComp.h"

#include "Chain.h"
#include "Equip.h"
#include "Session.h"
#include "UserSettings.h"

namespace
{
using MatchRule = bool (*) (const juce::String& token, const char* word);

// Accepts the word anywhere in the token, so "stereo_compressor" also counts as "compressor". The
// comparison is case-sensitive.
bool contains (const juce::String& token, const char* word) { return token.contains (word); }
bool equals (const juce::String& token, const char* word) { return token == word; }

// One row of the table below. The submenu text must also stand in plainMenus or switchMenus,
// because buildAddMenu() adds only the names listed there; a rule with a name missing from both
// would make its units vanish from the menu.
struct CategoryRule
{
    MatchRule match;
    const char* word;
    const char* submenu;
};

// Which submenu a category token puts a unit in: the first rule that holds.
const CategoryRule categoryRules[] = {
    { contains, "compressor",     "Compressors" },
    { contains, "limiter",        "Limiters" },
    { contains, "equalizer",      "Equalizers" },
    { contains, "multi_function", "Multi Function" },
    { contains, "reverb",         "Reverbs" },
    { contains, "saturation",     "Saturation" },
    { contains, "utility",        "Utilities" },
    { equals,   "switch1",        "Analog Switch (#1)" },
    { equals,   "switch2",        "Analog Switch (#2)" },
    { equals,   "switch3",        "Analog Switch (#3)" },
    { equals,   "switch4",        "Analog Switch (#4)" },
    { equals,   "switch5",        "Analog Switch (#5)" },
};
const char* const otherMenu = "Other";
const char* const chainsMenu = "Chains";

// The main menu's order; the switch submenus follow a separator.
const char* const plainMenus[] = { "Compressors", "Limiters", "Equalizers", "Multi Function", "Reverbs",
                                   "Saturation", "Utilities", "Other", "Chains" };
const char* const switchMenus[] = { "Analog Switch (#1)", "Analog Switch (#2)", "Analog Switch (#3)",
                                    "Analog Switch (#4)", "Analog Switch (#5)" };

// The order of the table decides when several words fit: "compressor_limiter" goes to
// "Compressors", as that rule comes first. The switch rules compare the whole token, so "switch12"
// is not taken for "switch1" and ends in "Other".
const char* submenuOf (const juce::String& token)
{
    for (const auto& rule : categoryRules)
        if (rule.match (token, rule.word))
            return rule.submenu;
    return otherMenu;
}

// Ctrl with the left button counts as a popup press on every platform, not only where the system
// treats it so.
bool isPopupPress (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());
}
}

WatchComp::WatchComp (rkw::Session& s) : session (s)
{
    session.addActionListener (this);
    // Must come before the tiles are loaded, because appendTile() hands this tree to each new
    // tile.
    rack = session.getLiveRack();
    // A session that is already connected gets its tiles here; otherwise they come with
    // serverConnectedMessage.
    if (session.getConnectionState() != 0)
        loadWatchList();
    addAndMakeVisible (addButton);
    addButton.addListener (this);
}

WatchComp::~WatchComp()
{
    session.removeActionListener (this);
    addButton.removeListener (this);
    rows.clear();
}

// The map is walked in ascending index, so when several chains start with the same unit the lowest
// index wins. Null chains and chains without positions are passed over before front() is read.
int WatchComp::chainIndexOf (const ChainMap& chains, int equipId)
{
    for (const auto& [index, chain] : chains)
        if (chain != nullptr && ! chain->positions.empty() && chain->positions.front().first == equipId)
            return index;
    return 0;
}

// An empty name makes the tile show the unit's long name. The chain index is looked up once, here,
// and stays fixed for the life of the tile. The unit must not be null, and the tile has no bounds
// until resized() runs.
void WatchComp::appendTile (std::shared_ptr<rkw::Equip> unit, const juce::String& name)
{
    auto tile = std::make_unique<WatchItem> (unit, name, rack);
    tile->chainIndex = chainIndexOf (session.getChainMap(), unit->equipId);
    addAndMakeVisible (*tile);
    rows.push_back (std::move (tile));
}

// Adds to the rows without clearing them, so it expects an empty list; the disconnect handler
// leaves it that way. A favourite whose unit the session does not find gets no tile but stays in
// the settings.
void WatchComp::loadWatchList()
{
    for (const auto& [id, name] : session.getUserSettings().getWatchList (session.getServerName()))
        if (auto unit = session.getEquip (id))
            appendTile (unit, name);
}

// Works out each tile's new status and compares it with the one shown so far. Going from a text
// that cannot be added to "Free" triggers the alert; going from "Free" to "Available" does not,
// and neither does the first status of a new tile, whose label is still empty.
void WatchComp::refreshStatus (rkw::Session& s)
{
    const bool rackEmpty = rack.getNumChildren() == 0;
    const bool alert = s.getUserSettings().getValue ("watchAudioAlert") == "yes";
    bool becameAvailable = false;
    for (auto& tile : rows)
    {
        juce::String text;
        juce::Colour colour;
        tile->unit->getWatchStatus (text, colour, rackEmpty, s.getCredits());
        // The label is the only record of the previous status, so it has to be read before the new
        // text is set below.
        const auto before = tile->statusLabel.getText();
        // A tile counts as becoming available when it could not be added before.
        becameAvailable = becameAvailable || (before.isNotEmpty() && ! WatchItem::canBeAdded (before) && WatchItem::canBeAdded (text));
        tile->statusLabel.setColour (juce::Label::textColourId, colour);
        tile->statusLabel.setText (text, juce::dontSendNotification);
    }
    // Checked after the loop, so several units becoming available in one pass give a single sound.
    if (alert && becameAvailable)
        getLookAndFeel().playAlertSound();
}

// Collects the items per submenu first and then adds the submenus in their fixed order, leaving
// out those with no items. Item numbers carry the kind of choice: unit 42 becomes 1042 and chain 3
// becomes 20003. Unit ids therefore have to stay below 19000, or they would be read as chains.
juce::PopupMenu WatchComp::buildAddMenu() const
{
    const auto units = session.getEquipList();
    const auto chains = session.getChainMap();

    std::map<juce::String, juce::PopupMenu> submenus;
    for (const auto& unit : units)
    {
        if (unit == nullptr || unit->category.isEmpty())
            continue;
        juce::StringArray tokens;
        tokens.addTokens (unit->category, "/", {});
        // A unit appears once for each token: "compressor/equalizer" lists it under both
        // "Compressors" and "Equalizers" with the same item number, so either pick gives the same
        // result.
        for (const auto& token : tokens)
            submenus[submenuOf (token)].addItem (unitBase + unit->equipId, unit->longName, true, false);
    }
    // The server's own chain numbers, whatever they start from; a negative
    // one would land among the units' ids.
    for (const auto& [index, chain] : chains)
        if (chain != nullptr && index >= 0)
            submenus[chainsMenu].addItem (chainBase + index, chain->name, true, false);

    juce::PopupMenu menu;
    for (const char* name : plainMenus)
        if (submenus.count (name) > 0)
            menu.addSubMenu (name, submenus[name]);
    bool separated = false;
    for (const char* name : switchMenus)
    {
        if (submenus.count (name) == 0)
            continue;
        // Added just before the first switch submenu that exists, so a menu without switches has
        // no trailing separator.
        if (! separated)
            menu.addSeparator();
        separated = true;
        menu.addSubMenu (name, submenus[name]);
    }
    return menu;
}

void WatchComp::showAddMenu()
{
    auto menu = buildAddMenu();
    if (menu.getNumItems() == 0)
        return;
    // The menu answers after this method has returned, and the component may have been deleted by
    // then; the safe pointer turns null in that case.
    juce::Component::SafePointer<WatchComp> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton),
                        [safe, equipment = session.getEquipMap(), chains = session.getChainMap()] (int result) {
                            if (safe != nullptr)
                                safe->handleAddResult (result, equipment, chains);
                        });
}

// Reverses the numbering of buildAddMenu(): 1042 is unit 42, 20003 is chain 3, and the 0 of a
// dismissed menu falls below unitBase and is ignored.
void WatchComp::handleAddResult (int result, const EquipMap& equipment, const ChainMap& chains)
{
    if (result < unitBase)
        return;
    std::shared_ptr<rkw::Equip> unit;
    juce::String name;
    if (result < chainBase)
    {
        const auto it = equipment.find (result - unitBase);
        if (it == equipment.end() || it->second == nullptr)
            return;
        unit = it->second;
    }
    else
    {
        const auto it = chains.find (result - chainBase);
        if (it == chains.end() || it->second == nullptr || it->second->positions.empty())
            return;
        const auto& chain = *it->second;
        // A chain is kept as a favourite through its first row's left unit, stored with the
        // chain's name. The unit comes from the chain's own equipment map.
        const auto found = chain.equipment.find (chain.positions.front().first);
        if (found == chain.equipment.end() || found->second == nullptr)
            return;
        unit = found->second;
        name = chain.name;
    }
    appendTile (unit, name);
    session.getUserSettings().addToWatchList (session.getServerName(), unit->equipId, name);
    resized();
    repaint();
}

// Tiles are 147 wide at a step of 158, so they never overlap and a point in the 11 pixel gap finds
// none.
WatchItem* WatchComp::tileAt (juce::Point<int> position) const
{
    for (const auto& tile : rows)
        if (tile->getBounds().contains (position))
            return tile.get();
    return nullptr;
}

// equipId is written only when a tile is hit, so the caller has to give it a starting value.
juce::PopupMenu WatchComp::buildContextMenu (juce::Point<int> position, int& equipId) const
{
    juce::PopupMenu menu;
    if (auto* tile = tileAt (position))
    {
        equipId = tile->unit->equipId;
        menu.addItem (removeFavorite, "Remove Favorite");
        if (WatchItem::canBeAdded (tile->statusLabel.getText()))
            menu.addItem (addToChain, "Add To Chain");
    }
    return menu;
}

void WatchComp::mouseDown (const juce::MouseEvent& e)
{
    if (rows.empty() || ! isPopupPress (e))
        return;
    int equipId = -1;
    auto menu = buildContextMenu (e.getPosition(), equipId);
    if (menu.getNumItems() == 0)
        return;
    juce::Component::SafePointer<WatchComp> safe (this);
    // The callback takes the unit's id and not the tile, since the tile may be deleted while the
    // menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safe, equipId] (int result) {
        if (safe != nullptr)
            safe->handleContextResult (result, equipId);
    });
}

// Looks the tile up again by id and does nothing if it has gone. A dismissed menu gives 0, which
// matches neither choice.
void WatchComp::handleContextResult (int result, int equipId)
{
    const auto it = std::find_if (rows.begin(), rows.end(), [equipId] (const auto& tile) { return tile->unit->equipId == equipId; });
    if (it == rows.end())
        return;
    if (result == removeFavorite)
    {
        session.getUserSettings().removeFromWatchList (session.getServerName(), equipId);
        rows.erase (it);
        resized();
        repaint();
    }
    else if (result == addToChain)
    {
        sendActionMessage ((*it)->getAppendMessage());
    }
}

void WatchComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    for (const auto& tile : rows)
        if (tile->getBounds().contains (e.getPosition()) && WatchItem::canBeAdded (tile->statusLabel.getText()))
            sendActionMessage (tile->getAppendMessage());
}

void WatchComp::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        showAddMenu();
}

void WatchComp::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::Session::serverConnectedMessage)
    {
        loadWatchList();
        resized();
        repaint();
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
    {
        // Only the tiles go; the stored favourites are untouched and load again at the next
        // connection.
        rows.clear();
        repaint();
    }
}

// Tile i starts at 13 + 158 * i, so the third one is at 329. The add button takes the next free
// place, at 366 after two tiles. From eight tiles on it gets an empty size, which hides it and
// makes it unclickable.
void WatchComp::resized()
{
    const int n = (int) rows.size();
    for (int i = 0; i < n; ++i)
        rows[(size_t) i]->setBounds (13 + 158 * i, 0, 147, getHeight());
    if (n < maxTilesWithAddButton)
        addButton.setBounds (50 + 158 * n, 35, 25, 25);
    else
        addButton.setBounds (0, 0, 0, 0);
}
