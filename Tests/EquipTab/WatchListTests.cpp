/*
 * Drives the watch list inside an equipment tab connected to a simulated server, and checks its
 * tiles, the entries stored on disk and the append messages it broadcasts. The Watch fixture
 * deletes the stored settings, starts the rig with the script and listens to the list. Tests then
 * call the list's handlers directly with menu results and made-up mouse events. JUCE delivers
 * action messages asynchronously, so the posted messages have to be pumped before a count of them
 * means anything.
 */
#include "EquipTabRig.h"

#include "DataPaths.h"
#include "MessagePump.h"
#include "Session.h"
#include "UserSettings.h"
#include "WatchComp.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Chain 1 begins with the chain unit 19; unit 18 is used by another account.
void script (rkw::sim::Scenario& s)
{
    rkw::sim::Scenario::Chain chain;
    chain.chainId = 1;
    chain.name = "Quillmoor Chain";
    chain.category = "chain";
    // The first row makes 19 the unit a favourite of this chain is stored under; both rows
    // together give the rack text "19,14,T" once the chain is appended.
    chain.rows = { { ChainRig::chainUnit, ChainRig::chainUnit }, { ChainRig::ua1176, ChainRig::ua1176 } };
    s.chains.push_back (chain);
    for (auto& u : s.units)
        if (u.equipId == ChainRig::steppedUnit)
            u.status.usage = 1;
}

juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods, int clicks)
{
    const auto t = juce::Time::getCurrentTime();
    // Press and event share one position and one time, and the drag flag is false, so this is a
    // click in place. The point is in c's own coordinates.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, t, p.toFloat(), t, clicks, false);
}

// The watch list's "equipId:name" entries in user.xml for the server.
juce::String storedEntries (rkw::Session& session)
{
    // Reads the file and not the session, so a match proves that the change was written. A missing
    // or unparsable file gives its own text, which cannot pass for an empty list.
    auto xml = juce::parseXML (rkw::DataPaths::userSettingsFile());
    if (xml == nullptr)
        return "no user.xml";
    juce::StringArray out;
    if (auto* data = xml->getChildByName ("serverData"))
        for (auto* server : data->getChildWithTagNameIterator ("Server"))
            if (server->getStringAttribute ("name") == session.getServerName())
                if (auto* list = server->getChildByName ("watchEquipIds"))
                    for (auto* e : list->getChildIterator())
                        out.add (e->getStringAttribute ("equipId") + ":" + e->getStringAttribute ("name"));
    return out.joinIntoString (",");
}

juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    // The iterator does not descend by default, so a submenu adds its title alone.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    return out;
}

// Keeps the action messages it hears.
struct Heard : juce::ActionListener
{
    // Registers here and unregisters in the destructor, so the broadcaster must outlive this
    // object.
    explicit Heard (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~Heard() override { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { messages.add (m); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& s : messages)
            n += s == m ? 1 : 0;
        return n;
    }
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};

// Members are initialised in the order they are declared, whatever the constructor's list says:
// the settings file is deleted before the rig starts, and the list exists before heard registers
// with it. Destruction runs backwards, so heard unregisters while the list is still alive. Moving
// a member breaks this.
struct Watch
{
    Watch() : rig (script), list (rig.tab->getWatchList()), heard (list)
    {
        // Every status has arrived once the unit in use shows it.
        EXPECT_TRUE (pumpUntil ([this] { return rig.session().getEquip (ChainRig::steppedUnit)->getUsage() == 1; }, failAfterMs));
    }

    // The result is unitBase plus an equip id, or chainBase plus a chain's number, as if it had
    // been picked from the add menu.
    void add (int result) { list.handleAddResult (result, rig.session().getEquipMap(), rig.session().getChainMap()); }
    juce::Point<int> centreOf (size_t tile) { return list.getTiles()[tile]->getBounds().getCentre(); }
    void doubleClick (size_t tile)
    {
        // The pump afterwards delivers the broadcast. Without it a count of 0 would also be found
        // for a message still in the queue.
        list.mouseDoubleClick (eventAt (list, centreOf (tile), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
        pumpPosted (failAfterMs);
    }

    // Each test starts without stored favourites.
    bool fresh = rkw::DataPaths::userSettingsFile().deleteFile();
    EquipTabRig rig;
    WatchComp& list;
    Heard heard;
};
}

TEST (WatchList, AddDoubleClickAndRemoveGiveTheAppendMessageAndTheStoredEntries)
{
    Watch w;
    ASSERT_TRUE (w.list.getTiles().empty());
    w.add (WatchComp::unitBase + ChainRig::ua1176);
    ASSERT_EQ (w.list.getTiles().size(), 1u);
    EXPECT_EQ (storedEntries (w.rig.session()), "14:");
    EXPECT_EQ (w.list.getTiles()[0]->nameLabel.getText(), "FET Limiting Amplifier (#2)");

    w.list.refreshStatus (w.rig.session());
    EXPECT_EQ (w.list.getTiles()[0]->statusLabel.getText(), "Available");
    // Taken before the double click, so the difference of one after the flush belongs to that
    // append.
    const int configures = w.rig.configureCount();
    w.doubleClick (0);
    EXPECT_EQ (w.heard.count ("append equip 14"), 1);
    // The equipment tab heard it too and appended the unit.
    EXPECT_EQ (w.rig.rackText(), "14,T");
    ASSERT_TRUE (w.rig.flush());
    EXPECT_EQ (w.rig.configureCount(), configures + 1);

    // Starts at a value no unit has, so finding 14 afterwards proves that buildContextMenu filled
    // it in. The same id then goes to handleContextResult with the choice.
    int id = -1;
    EXPECT_EQ (menuTexts (w.list.buildContextMenu (w.centreOf (0), id)).joinIntoString ("|"), "Remove Favorite|Add To Chain");
    EXPECT_EQ (id, ChainRig::ua1176);
    w.list.handleContextResult (WatchComp::addToChain, id);
    pumpPosted (failAfterMs);
    EXPECT_EQ (w.heard.count ("append equip 14"), 2);

    // A unit already a favourite gets a second tile but one stored entry;
    // removing takes the first tile and the entry.
    w.add (WatchComp::unitBase + ChainRig::ua1176b);
    // The tiles are now 14, 15, 14; removing 14 leaves 15, 14.
    w.add (WatchComp::unitBase + ChainRig::ua1176);
    EXPECT_EQ (w.list.getTiles().size(), 3u);
    EXPECT_EQ (storedEntries (w.rig.session()), "14:,15:");
    w.list.handleContextResult (WatchComp::removeFavorite, ChainRig::ua1176);
    ASSERT_EQ (w.list.getTiles().size(), 2u);
    EXPECT_EQ (w.list.getTiles()[0]->unit->equipId, ChainRig::ua1176b);
    // The tiles close up after a removal. They start at 13 and are 158 apart, so the last one
    // moves from 13 + 2 * 158 = 329 to 171.
    EXPECT_EQ (w.list.getTiles()[1]->getX(), 13 + 158);
    // Unit 14 still has a tile but no entry, which is why the reconnection below brings back one
    // tile and not two.
    EXPECT_EQ (storedEntries (w.rig.session()), "15:");

    // A reconnection shows what is stored.
    ASSERT_TRUE (w.rig.sim.flush());
    // The list must be seen empty before connecting again; the single tile found later is then
    // known to come from the stored entry and not from the old connection.
    w.rig.session().disconnectFromServer();
    ASSERT_TRUE (pumpUntil ([&] { return w.list.getTiles().empty(); }, failAfterMs));
    ASSERT_TRUE (w.rig.sim.connect());
    ASSERT_TRUE (pumpUntil ([&] { return w.list.getTiles().size() == 1; }, failAfterMs));
    EXPECT_EQ (w.list.getTiles()[0]->unit->equipId, ChainRig::ua1176b);
}

TEST (WatchList, AFavouriteThatCannotBeAddedIgnoresDoubleClicksAndOffersOnlyRemoval)
{
    Watch w;
    // The script has this unit in use by another account, which makes its status "Unavailable".
    w.add (WatchComp::unitBase + ChainRig::steppedUnit);
    w.list.refreshStatus (w.rig.session());
    ASSERT_EQ (w.list.getTiles()[0]->statusLabel.getText(), "Unavailable");
    w.doubleClick (0);
    EXPECT_EQ (w.heard.count ("append equip 18"), 0);
    int id = -1;
    EXPECT_EQ (menuTexts (w.list.buildContextMenu (w.centreOf (0), id)).joinIntoString ("|"), "Remove Favorite");
    // An x of 2 is left of the first tile, which starts at 13, so no tile is hit and the menu has
    // no items.
    EXPECT_EQ (menuTexts (w.list.buildContextMenu ({ 2, 2 }, id)).size(), 0) << "a press beside every tile";
}

// A chain favourite appends the chain it was made from, not chain 0.
TEST (WatchList, AChainFavouriteAppendsTheChainWhoseFirstUnitItWatches)
{
    Watch w;
    w.add (WatchComp::chainBase + 1);
    ASSERT_EQ (w.list.getTiles().size(), 1u);
    EXPECT_EQ (w.list.getTiles()[0]->nameLabel.getText(), "Quillmoor Chain");
    EXPECT_EQ (storedEntries (w.rig.session()), "19:Quillmoor Chain");
    EXPECT_EQ (w.list.getTiles()[0]->getAppendMessage(), "append chain 1");

    // The choice carries the unit id 19, not the chain's number, yet the message has to name chain
    // 1.
    w.list.handleContextResult (WatchComp::addToChain, ChainRig::chainUnit);
    pumpPosted (failAfterMs);
    EXPECT_EQ (w.heard.count ("append chain 1"), 1);
    EXPECT_EQ (w.rig.rackText(), "19,14,T");

    // A chain unit no chain begins with falls back to chain 0.
    EXPECT_EQ (WatchComp::chainIndexOf (w.rig.session().getChainMap(), ChainRig::ua1176), 0);
    // Only a chain's first unit counts: 19 heads chain 1, while 14, checked above, is merely its
    // second row and so gives 0.
    EXPECT_EQ (WatchComp::chainIndexOf (w.rig.session().getChainMap(), ChainRig::chainUnit), 1);
    EXPECT_EQ (WatchComp::chainIndexOf ({}, ChainRig::chainUnit), 0);

    // Choices the copied maps lack change nothing.
    w.add (WatchComp::chainBase + 7);
    w.add (WatchComp::unitBase + 999);
    // Passed without either base added, so it stands for neither a unit nor a chain of the script.
    // The one tile counted next is the chain added at the start.
    w.add (500);
    EXPECT_EQ (w.list.getTiles().size(), 1u);
}

// A model code from the server names a file only when it cannot leave the thumbnails folder.
TEST (WatchList, AThumbnailPathIsBuiltOnlyFromASafeModelCode)
{
    struct Case
    {
        const char* model;
        bool file;
    };
    // The accepted codes hold letters, digits, "-" and "_". An empty code, a separator, a dot, a
    // colon, a space or a letter beyond ASCII is refused.
    const Case cases[] = {
        { "UA_1176", true }, { "ok-1_2", true }, { "", false }, { "../../etc/passwd", false },
        { "A/B", false }, { "X.Y", false }, { "..", false }, { "C:\\x", false }, { "Ü", false }, { "A B", false },
    };
    const auto folder = rkw::DataPaths::thumbsFolder();
    for (const auto& c : cases)
    {
        const auto file = WatchItem::thumbnailFile (c.model);
        // A refusal is a default-constructed juce::File, so comparing with one tells the two
        // outcomes apart.
        EXPECT_EQ (file != juce::File(), c.file) << c.model;
        if (c.file)
        {
            EXPECT_EQ (file, folder.getChildFile (juce::String (c.model) + ".jpg")) << c.model;
        }
    }

    // A tile shows the picture of its model.
    folder.createDirectory();
    juce::Image picture (juce::Image::RGB, 60, 40, true);
    juce::Graphics (picture).fillAll (juce::Colours::red);
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // tile below looks for it.
        auto out = folder.getChildFile ("UA_1176.jpg").createOutputStream();
        ASSERT_NE (out, nullptr);
        ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, *out));
    }
    Watch w;
    w.add (WatchComp::unitBase + ChainRig::ua1176);
    EXPECT_TRUE (w.list.getTiles()[0]->thumbnail.isValid());
}

TEST (WatchList, TheAddMenuGroupsUnitsByCategoryAndThePlusButtonFollowsTheTiles)
{
    Watch w;
    const auto menu = w.list.buildAddMenu();
    // Categories as the chain view's units have them: compressor, converter, chain.
    EXPECT_EQ (menuTexts (menu).joinIntoString ("|"), "Compressors|Equalizers|Other|Chains");

    // The button sits 37 to the right of where the next tile would start: 13 + 37 = 50 without
    // tiles, and 13 + 7 * 158 + 37 = 1156 after seven.
    EXPECT_EQ (w.list.getAddButton().getBounds(), juce::Rectangle<int> (50, 35, 25, 25));
    for (int i = 0; i < 7; ++i)
        w.add (WatchComp::unitBase + ChainRig::ua1176);
    EXPECT_EQ (w.list.getAddButton().getBounds(), juce::Rectangle<int> (1156, 35, 25, 25));
    w.add (WatchComp::unitBase + ChainRig::ua1176);
    // From the eighth tile on the button has empty bounds and cannot be seen or clicked. The
    // handler still accepts a ninth favourite, placed at 13 + 8 * 158 = 1277.
    EXPECT_TRUE (w.list.getAddButton().getBounds().isEmpty());
    w.add (WatchComp::unitBase + ChainRig::ua1176);
    EXPECT_EQ (w.list.getTiles()[8]->getX(), 1277);
}
}
