/*
 * Drives the equipment tab's menu dispatcher and its preset form without opening menus on screen.
 * A test puts a rack into the rig, has the menus built so that their row ids are known, and passes
 * an id and a slot index to handleMenuResult. The outcome is read from the rack as text, from the
 * configuration sent to the simulator, and from the selection and preset name. The preset tests do
 * the same with the user's preset document and the file it is written to. That document, the
 * editor state and the preset name are shared with the tab, so the tests change them directly
 * between calls.
 */
#include "EquipTabRig.h"

#include "MenuItem.h"
#include "OverlayDialog.h"
#include "PresetStore.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// The presets every dispatcher row may load: factory "F1" (30000), user
// "Add / Remove..." (31000), "U1" (31001) and "Empty" (31002), and one
// dual-mono pair of 14 and 15 (32000).
void addPresets (PresetStore& presets)
{
    // An ASSERT in a helper leaves only the helper; the calling test would go on.
    ASSERT_NE (presets.factoryRackPresets, nullptr);
    ASSERT_NE (presets.userRackPresets, nullptr);
    ASSERT_NE (presets.userServer, nullptr);
    presets.factoryRackPresets->deleteAllChildElements();
    presets.userRackPresets->deleteAllChildElements();

    // Two units, 15 and 17, so loading id 30000 gives "15,17,T".
    auto* f1 = presets.factoryRackPresets->createNewChildElement ("Preset");
    f1->setAttribute ("name", "F1");
    f1->createNewChildElement ("Single")->setAttribute ("id", ChainRig::ua1176b);
    f1->createNewChildElement ("Single")->setAttribute ("id", ChainRig::mono);
    f1->createNewChildElement ("Audio")->setAttribute ("mix", 0.25);

    auto* u1 = presets.userRackPresets->createNewChildElement ("Preset");
    u1->setAttribute ("name", "U1");
    u1->createNewChildElement ("Single")->setAttribute ("id", ChainRig::ua1176);
    presets.userRackPresets->createNewChildElement ("Preset")->setAttribute ("name", "Empty");

    // An existing "DualMono" element is emptied and used again, because a second one beside it
    // would be missed by getChildByName.
    auto* dual = presets.userServer->getChildByName ("DualMono");
    if (dual == nullptr)
        dual = presets.userServer->createNewChildElement ("DualMono");
    dual->deleteAllChildElements();
    auto* pair = dual->createNewChildElement ("Pair");
    pair->setAttribute ("left", ChainRig::ua1176);
    // Left and right are different units, so the rack shows the pair as "14/15" and a swap of the
    // sides would be noticed.
    pair->setAttribute ("right", ChainRig::ua1176b);
}

// A preset row has no item text: its name is the row's own label.
juce::String rowName (const juce::PopupMenu::Item& item)
{
    // Rows without a custom component, such as plain entries, still carry their name in the item's
    // own text.
    if (auto* row = dynamic_cast<MenuItem*> (item.customComponent.get()))
    {
        EXPECT_EQ (item.text, "") << row->nameLabel.getText();
        return row->nameLabel.getText();
    }
    return item.text;
}

// One command with the state before and after it. Racks are written as their slots joined by
// commas, with "T" for the terminal that ends a rack; an empty rack is the empty text and has no
// terminal either.
struct DispatchRow
{
    const char* what;
    const char* before;
    // Counts slots from 0; -1 means that nothing is selected.
    int selectedBefore;
    const char* nameBefore;
    // Small numbers are fixed commands: 1 clears, 2 removes, 3 overwrites the current preset and 6
    // takes over the received rack. Larger ones are a base plus an offset: 1000 plus the unit id,
    // so 1014 adds unit 14, 20000 plus the server chain's number, 30000 for factory presets, 31000
    // for user presets and 32000 for dual-mono pairs.
    int command;
    // The slot a removal hits or the place an insertion goes to. A removal at index 2 of
    // "14,19,19,15,T" takes both 19s, since units of one server chain leave together; an index
    // past the last slot removes nothing.
    int index;
    const char* after;
    // An insertion selects what it added. After a removal the selection stays if its slot still
    // exists; otherwise it goes back to the first slot, or to -1 when the rack is empty. Selection
    // 2 in a rack cut from three slots to two therefore becomes 0.
    int selectedAfter;
    // Adding or removing a single unit keeps the name, so an edited preset can still be saved.
    // Clearing, server chains, pairs, factory presets and a received rack drop it, and a user
    // preset sets its own.
    const char* nameAfter;
};

// 14, 15: stereo units; 17: mono; 19: a unit of a server chain; 1 and 2 are
// the two units of server chain 0.
const DispatchRow dispatchRows[] = {
    { "clear", "14,15,T", 1, "Mix", 1, 0, "", -1, "" },
    { "remove the only slot", "14,T", 0, "Mix", 2, 0, "", -1, "Mix" },
    { "remove, selection at the new end", "14,15,17,T", 2, "Mix", 2, 1, "14,17,T", 0, "Mix" },
    { "remove, selection before it kept", "14,15,17,T", 1, "Mix", 2, 2, "14,15,T", 1, "Mix" },
    { "remove past the last slot", "14,T", 0, "Mix", 2, 5, "14,T", 0, "Mix" },
    { "remove a run of chain units", "14,19,19,15,T", 0, "Mix", 2, 2, "14,15,T", -1, "" },
    { "remove the only chain", "19,19,T", 0, "Mix", 2, 0, "", -1, "" },
    { "overwrite without such a preset", "14,T", 0, "Nope", 3, 0, "14,T", 0, "Nope" },
    { "append a unit", "15,T", 0, "Mix", 1014, 1, "15,14,T", 1, "Mix" },
    { "insert before the first slot", "15,T", 0, "Mix", 1014, 0, "14,15,T", 0, "Mix" },
    { "insert into an empty rack", "", -1, "", 1014, 0, "14,T", 0, "" },
    { "server chain into an empty rack", "", -1, "Mix", 20000, 0, "1,2,T", 0, "" },
    { "server chain the map lacks", "14,T", 0, "Mix", 20009, 1, "14,T", 0, "Mix" },
    { "dual-mono pair", "15,T", 0, "Mix", 32000, 0, "14/15,15,T", 0, "" },
    { "factory preset", "14,T", 0, "Mix", 30000, 0, "15,17,T", 0, "" },
    { "user preset", "", -1, "", 31001, 0, "14,T", 0, "U1" },
    { "user preset without slots", "14,T", 0, "Mix", 31002, 0, "", -1, "Empty" },
    { "received rack", "14,15,T", 0, "Mix", 6, 0, "17,T", -1, "" },
    { "unknown id", "14,T", 0, "Mix", 7, 0, "14,T", 0, "Mix" },
};
}

TEST (ChainEdits, EveryCommandLeavesItsTreeConfigurationSelectionAndName)
{
    EquipTabRig rig;
    // The rows that load chain 20000 or remove units of a chain need it, so the test stops here
    // with a clear message.
    ASSERT_NE (rig.session().getChainMap().count (0), 0u) << "the simulator offers no chain 0";
    auto& presets = rig.session().getPresetStore();
    auto& state = rig.session().getEditorState();

    for (const auto& row : dispatchRows)
    {
        SCOPED_TRACE (row.what);
        // Rebuilt for each row, so no row depends on what an earlier command did to the presets.
        addPresets (presets);
        state.setAttribute ("selected", row.selectedBefore);
        rig.setRack (row.before);
        presets.currentPresetName = row.nameBefore;
        if (row.command == 6)
        {
            // A ValueTree is a handle to shared data: changing this local changes the session's
            // own tree, which is where command 6 finds the rack.
            auto received = rig.session().getRackTree();
            received.removeAllChildren (nullptr);
            received.appendChild (rig.session().createRackPosition (ChainRig::mono, ChainRig::mono), nullptr);
            // The position with id 200 is the terminal; the row expects "17,T" from these two.
            received.appendChild (rig.session().createRackPosition (200, 200), nullptr);
        }
        // The menus fill the id maps the results are looked up in.
        juce::PopupMenu insertMenu, presetMenu;
        rig.tab->buildInsertMenu (insertMenu);
        rig.tab->fillChainPresetMenu (presetMenu);

        // Messages left over from setting up the rack are handled before the count is taken, so
        // the difference below belongs to the command alone.
        ASSERT_TRUE (rig.flush());
        const int configuresBefore = rig.configureCount();
        rig.tab->handleMenuResult (row.command, row.index);
        ASSERT_TRUE (rig.flush());

        EXPECT_EQ (rig.rackText(), juce::String (row.after));
        EXPECT_TRUE (EquipTabRig::terminalInvariantHolds (rig.rack())) << rig.rackText();
        // Exactly one configuration goes out for each command, also for those that change nothing,
        // such as an unknown id or a removal past the end.
        EXPECT_EQ (rig.configureCount(), configuresBefore + 1);
        // The terminal is part of the rack but is not sent: "14,15,T" becomes "14,15". The second
        // replace covers a text that is only "T".
        EXPECT_EQ (rig.lastConfigureRows(), juce::String (row.after).replace (",T", "").replace ("T", ""));
        EXPECT_EQ (rig.tab->getSelectedSlot(), row.selectedAfter);
        // The tab's selection and the stored one have to agree, as the stored one is what a later
        // editor can read.
        EXPECT_EQ (state.getIntAttribute ("selected"), row.selectedAfter);
        EXPECT_EQ (presets.currentPresetName, juce::String (row.nameAfter));
        // The label and "Save" follow every command that sets or clears the name.
        if (juce::String (row.nameAfter) != row.nameBefore)
        {
            EXPECT_EQ (rig.tab->presetName.getText(), juce::String (row.nameAfter));
            EXPECT_EQ (rig.tab->saveButton.isEnabled(), juce::String (row.nameAfter).isNotEmpty());
        }
        // The terminal is no slot. An empty rack has no children at all, so the subtraction gives
        // -1 and is raised to 0.
        EXPECT_EQ (rig.tab->getNumSlots(), juce::jmax (0, rig.rack().getNumChildren() - 1));
        if (row.command == 6)
        {
            // The received rack is used up by the command, so it cannot be loaded a second time.
            EXPECT_EQ (rig.session().getRackTree().getNumChildren(), 0);
        }
    }
}

// The terminal carries the link and gains of the signal leaving the last unit. When a unit is
// appended it takes over that place, so the values move to it and the terminal starts again with
// link on and gains at 0.
TEST (ChainEdits, AppendingTakesTheTerminalsLinkAndGainsAndResetsThem)
{
    EquipTabRig rig;
    rig.setRack ("15,T");
    auto terminal = rig.rack().getChild (1);
    // Values that differ from the terminal's reset state, so that moved and reset values can be
    // told apart.
    terminal.setProperty (RackModel::link, 0, nullptr);
    terminal.setProperty (RackModel::gainLeft, 0.5, nullptr);
    terminal.setProperty (RackModel::gainRight, 0.75, nullptr);
    // A copy, not a second handle, so it keeps the old values. The one change the command may make
    // to the existing slot is to mark it initialized, which is why that is set here beforehand.
    auto firstBefore = rig.rack().getChild (0).createCopy();
    firstBefore.setProperty (RackModel::initialized, true, nullptr);

    // Index 1 equals the number of slots in "15,T", which makes this an append: the unit lands
    // just before the terminal.
    rig.tab->handleMenuResult (1000 + ChainRig::ua1176, 1);

    ASSERT_EQ (rig.rackText(), "15,14,T");
    auto added = rig.rack().getChild (1);
    EXPECT_EQ ((int) added[RackModel::link], 0);
    EXPECT_DOUBLE_EQ ((double) added[RackModel::gainLeft], 0.5);
    EXPECT_DOUBLE_EQ ((double) added[RackModel::gainRight], 0.75);
    auto last = rig.rack().getChild (2);
    EXPECT_TRUE ((bool) last[RackModel::link]);
    EXPECT_DOUBLE_EQ ((double) last[RackModel::gainLeft], 0.0);
    EXPECT_DOUBLE_EQ ((double) last[RackModel::gainRight], 0.0);
    EXPECT_TRUE (rig.rack().getChild (0).isEquivalentTo (firstBefore));

    // Before the first slot nothing else changes.
    const auto tailBefore = rig.rack().getChild (2).createCopy();
    rig.tab->handleMenuResult (1000 + ChainRig::mono, 0);
    ASSERT_EQ (rig.rackText(), "17,15,14,T");
    // Inserting at 0 moves the terminal from child 2 to child 3, and it must arrive there
    // unchanged.
    EXPECT_TRUE (rig.rack().getChild (3).isEquivalentTo (tailBefore));
}

TEST (ChainEdits, PresetIdsAreGivenDepthFirstAndAStaleIdLoadsNothing)
{
    EquipTabRig rig;
    auto& presets = rig.session().getPresetStore();
    addPresets (presets);
    // The factory list keeps "F1", which shows that the two lists count from separate bases.
    presets.userRackPresets->deleteAllChildElements();
    presets.userRackPresets->createNewChildElement ("Preset")->setAttribute ("name", "P1");
    auto* c = presets.userRackPresets->createNewChildElement ("Category");
    c->setAttribute ("name", "C");
    auto* p2 = c->createNewChildElement ("Preset");
    p2->setAttribute ("name", "P2");
    p2->createNewChildElement ("Single")->setAttribute ("id", ChainRig::ua1176);
    presets.userRackPresets->createNewChildElement ("Preset")->setAttribute ("name", "P3");

    juce::PopupMenu menu;
    rig.tab->fillChainPresetMenu (menu);
    juce::StringArray seen;
    // The iterator enters submenus. Items with id 0, such as headers and separators, cannot be
    // chosen and are left out.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            seen.add (juce::String (it.getItem().itemID) + " " + rowName (it.getItem()));
    // The "Add / Remove..." entry takes an id in each user list. Hence P1 is 31001, the category's
    // own entry is 31002, P2 inside it is 31003, and P3 after it is 31004.
    EXPECT_EQ (seen.joinIntoString ("|"),
               "30000 F1|31000 Add / Remove...|31001 P1|31002 Add / Remove...|31003 P2|31004 P3");

    // The document changes under the open menu: the place of P2 now holds
    // another preset, which the old id must not load.
    c->deleteAllChildElements();
    auto* other = c->createNewChildElement ("Preset");
    other->setAttribute ("name", "Other");
    other->createNewChildElement ("Single")->setAttribute ("id", ChainRig::mono);
    rig.setRack ("15,T");
    // No menu was built since the change, so 31003 still belongs to P2. Going by position alone
    // would load "Other" and give "17,T".
    rig.tab->handleMenuResult (31003, 0);
    EXPECT_EQ (rig.rackText(), "15,T");

    // Rebuilt, the id names "Other" and loads it.
    juce::PopupMenu again;
    rig.tab->fillChainPresetMenu (again);
    rig.tab->handleMenuResult (31003, 0);
    EXPECT_EQ (rig.rackText(), "17,T");
    EXPECT_EQ (presets.currentPresetName, "Other");
}

TEST (ChainEdits, ChainsAAndBSwitchCopyAndSurviveADisconnection)
{
    EquipTabRig rig;
    auto& state = rig.session().getEditorState();
    rig.setRack ("14,15,T");
    // A mix other than the default, so that coming back to A shows whether the audio values return
    // along with the units.
    rig.rack().getChild (1).setProperty (RackModel::mix, 0.5, nullptr);

    // To B: A is saved, B was never built and empties the rack.
    rig.tab->chainSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.rackText(), "");
    EXPECT_EQ (state.getIntAttribute ("rack_sel"), 2);
    auto* a = state.getChildByName ("RackA");
    ASSERT_NE (a, nullptr);
    // Compares the first iterator with the end: false means that at least one "Audio" element was
    // stored.
    EXPECT_EQ (a->getChildWithTagNameIterator ("Audio").begin() == a->getChildWithTagNameIterator ("Audio").end(), false);

    // Back to A: both slots and the stored mix return.
    rig.tab->chainSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.rackText(), "14,15,T");
    EXPECT_DOUBLE_EQ ((double) rig.rack().getChild (1)[RackModel::mix], 0.5);

    // Copy A to B while A is active: B holds A's chain, A stays in the rack.
    rig.tab->chainSelector.setSelectedId (3, juce::sendNotificationSync);
    // Entry 3 is an action and no chain, so the rack must not change.
    EXPECT_EQ (rig.rackText(), "14,15,T");
    auto* rackA = state.getChildByName ("RackA");
    auto* rackB = state.getChildByName ("RackB");
    // Equal counts first, because the loop below would otherwise ask the shorter chain for a child
    // it lacks.
    ASSERT_EQ (rackB->getNumChildElements(), rackA->getNumChildElements());
    for (int i = 0; i < rackA->getNumChildElements(); ++i)
        EXPECT_TRUE (rackB->getChildElement (i)->isEquivalentTo (rackA->getChildElement (i), false)) << i;
    // The selector leaves the copy entry and shows the active chain again; a few rounds of
    // messages give it time to do so.
    pumpGenerations (3);
    EXPECT_EQ (rig.tab->chainSelector.getSelectedId(), 1);
    EXPECT_EQ (rig.rackText(), "14,15,T");

    // Disconnected, saving leaves the stored chain alone.
    const auto stored = juce::XmlElement (*state.getChildByName ("RackA"));
    rig.session().disconnectFromServer();
    // Disconnecting finishes on the message thread, and saving before state 0 is reached would
    // still count as connected.
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0; }, 8000));
    // With the rack emptied, a save that did go through would replace the stored chain with an
    // empty one and be noticed below.
    rig.rack().removeAllChildren (nullptr);
    rig.tab->saveRackState();
    EXPECT_TRUE (state.getChildByName ("RackA")->isEquivalentTo (&stored, false));
}

// What writeChainState puts into the XML must be enough for applyAudioState to restore the eight
// audio properties of each position.
TEST (ChainEdits, TheAudioElementsRoundTrip)
{
    EquipTabRig rig;
    rig.setRack ("14,17,T");
    auto p = rig.rack().getChild (0);
    // Each property of the first slot gets a value of its own. XML attributes are text, so a
    // number like 0.3 also shows whether enough digits are written.
    p.setProperty (RackModel::link, 0, nullptr);
    p.setProperty (RackModel::midSide, 1, nullptr);
    p.setProperty (RackModel::gainLeft, 0.125, nullptr);
    p.setProperty (RackModel::gainRight, 2.5, nullptr);
    p.setProperty (RackModel::gainLink, 0, nullptr);
    p.setProperty (RackModel::analog, true, nullptr);
    p.setProperty (RackModel::mix, 0.3, nullptr);
    p.setProperty (RackModel::in, 0, nullptr);

    juce::XmlElement saved ("RackA");
    rig.tab->writeChainState (saved);
    // Two "Single" elements for the slots and three "Audio" elements, as the terminal has link and
    // gains to keep too.
    EXPECT_EQ (saved.getNumChildElements(), 2 + 3);

    // The copy keeps the positions but loses the eight properties, so whatever the comparison
    // finds in it must come from the saved element.
    auto copy = rig.rack().createCopy();
    for (auto position : copy)
        for (auto* id : { &RackModel::link, &RackModel::midSide, &RackModel::gainLeft, &RackModel::gainRight,
                          &RackModel::gainLink, &RackModel::analog, &RackModel::mix, &RackModel::in })
            position.removeProperty (*id, nullptr);
    EquipTab::applyAudioState (copy, &saved);
    // Runs to 3 because the terminal is restored like the slots before it.
    for (int i = 0; i < 3; ++i)
        for (auto* id : { &RackModel::link, &RackModel::midSide, &RackModel::gainLeft, &RackModel::gainRight,
                          &RackModel::gainLink, &RackModel::analog, &RackModel::mix, &RackModel::in })
            EXPECT_DOUBLE_EQ ((double) copy.getChild (i)[*id], (double) rig.rack().getChild (i)[*id])
                << "position " << i << " " << id->toString();
}
}

namespace rkw::test
{
TEST (ChainPresetForm, AnswersChangeTheUserPresetsAndEveryOkWritesThem)
{
    EquipTabRig rig;
    auto& presets = rig.session().getPresetStore();
    addPresets (presets);
    rig.setRack ("14,17,T");
    auto* root = presets.userRackPresets;
    const int childrenBefore = root->getNumChildElements();

    // Right after opening: add a preset, no name, no entry box.
    ManageMenuDialog form (*root);
    // Lets the form finish opening, so the checks below see its settled state.
    pumpGenerations (2);
    EXPECT_TRUE (form.isAdd());
    EXPECT_FALSE (form.isCategory());
    EXPECT_FALSE (form.entryBox.isVisible());
    EXPECT_TRUE (form.nameLabel.isVisible());
    form.setSize (350, 170);
    EXPECT_EQ (form.modeBox.getBounds(), juce::Rectangle<int> (95, 18, 160, 25));
    EXPECT_EQ (form.cancelButton.getBounds(), juce::Rectangle<int> (95, 123, 60, 25));
    EXPECT_EQ (form.okButton.getBounds(), juce::Rectangle<int> (195, 123, 60, 25));

    // Dismissed: nothing changes, the name is forgotten.
    presets.currentPresetName = "U1";
    // The form's confirmed flag has not been set yet, which is how a dismissed form looks to the
    // tab.
    rig.tab->applyManageMenuAnswer (form, root);
    EXPECT_EQ (root->getNumChildElements(), childrenBefore);
    EXPECT_EQ (presets.currentPresetName, "");

    // "OK" with a new name stores the chain under it, in a file with CR LF lines.
    form.confirmed = true;
    // No notification is needed: the answer is read from the label when the form is applied.
    form.nameLabel.setText ("Drums", juce::dontSendNotification);
    rig.tab->applyManageMenuAnswer (form, root);
    // A new entry goes to the end of the list, so its index is the old number of children.
    auto* drums = root->getChildElement (childrenBefore);
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->getStringAttribute ("name"), "Drums");
    EXPECT_EQ (drums->getChildByName ("Single")->getIntAttribute ("id"), ChainRig::ua1176);
    // Two units, 14 and 17, and three "Audio" elements, the third for the terminal.
    EXPECT_EQ (drums->getNumChildElements(), 2 + 3);
    EXPECT_EQ (presets.currentPresetName, "Drums");
    EXPECT_TRUE (rig.tab->saveButton.isEnabled());
    const auto text = presets.userFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CR LF pairs are taken out, a line feed that remains would have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // Wrapped at 60 columns: an "Audio" element's eight attributes do not fit one line.
    int audioLines = 0;
    for (auto& line : juce::StringArray::fromLines (text))
        if (line.trim().startsWith ("<Audio"))
        {
            ++audioLines;
            // "in" comes late among the attributes, so a wrapped element has it on a following
            // line and not beside the tag.
            EXPECT_FALSE (line.contains (" in=")) << line;
        }
    EXPECT_GT (audioLines, 0);
    // Reading the file back shows that the wrapping and line ends leave it valid XML with the
    // preset still in it.
    auto reread = juce::parseXML (text);
    ASSERT_NE (reread, nullptr);
    EXPECT_NE (PresetStore::findPreset (reread.get(), "Drums"), nullptr);

    // The same name again: an alert, nothing added.
    rig.tab->applyManageMenuAnswer (form, root);
    // Still one more than at the start: the second "Drums" was refused.
    EXPECT_EQ (root->getNumChildElements(), childrenBefore + 1);
    ASSERT_FALSE (openOverlayDialogs().empty());
    EXPECT_EQ (openOverlayDialogs().back()->getMessageLabel().getText(), "A preset with that name already exists!");

    // Remove names the entry to delete.
    ManageMenuDialog removal (*root);
    // Mode 2 is removal, and the entry to remove is then taken from the entry box, not from the
    // name label.
    removal.modeBox.setSelectedId (2, juce::sendNotificationSync);
    removal.entryBox.setText ("Drums", juce::dontSendNotification);
    removal.confirmed = true;
    rig.tab->applyManageMenuAnswer (removal, root);
    EXPECT_EQ (root->getNumChildElements(), childrenBefore);
    EXPECT_FALSE (presets.userFile.loadFileAsString().contains ("Drums"));
}
}

namespace rkw::test
{
TEST (ChainPresetForm, SaveAsksAndThenOverwritesTheCurrentUserPreset)
{
    EquipTabRig rig;
    auto& presets = rig.session().getPresetStore();
    addPresets (presets);
    // A category of the same name comes first; only the preset is asked about.
    auto* category = new juce::XmlElement ("Category");
    // A search by name alone would stop at this category, which stands before the preset "U1".
    category->setAttribute ("name", "U1");
    // The document owns the element from here on; the pointer stays good for the check at the end
    // because nothing removes it.
    presets.userRackPresets->insertChildElement (category, 0);

    juce::PopupMenu menu;
    rig.tab->fillChainPresetMenu (menu);
    rig.setRack ("");
    rig.tab->handleMenuResult (31002, 0);  // U1, after the category's "Add / Remove..."
    ASSERT_EQ (rig.rackText(), "14,T");
    ASSERT_EQ (presets.currentPresetName, "U1");
    // Adds unit 17 so that the rack differs from the stored preset; otherwise an overwrite could
    // not be told from none.
    rig.tab->handleMenuResult (1000 + ChainRig::mono, rig.tab->appendIndex());

    const auto dialogsBefore = openOverlayDialogs().size();
    rig.tab->saveButton.triggerClick();
    // triggerClick only posts the click, so the question appears once messages have run.
    pumpGenerations (2);
    ASSERT_EQ (openOverlayDialogs().size(), dialogsBefore + 1);
    auto* question = openOverlayDialogs().back();
    EXPECT_EQ (question->getMessageLabel().getText(), "Are you sure you want to overwrite preset \"U1\"");
    // The first button is the one that confirms. It is called directly, and the overwrite is
    // checked only after another round of messages.
    question->buttonClicked (question->getButtons().front().get());
    pumpGenerations (2);

    // Index 1, because the category was put in at 0. Finding "U1" still there shows that the
    // preset is replaced in place.
    auto* u1 = presets.userRackPresets->getChildElement (1);
    ASSERT_EQ (u1->getStringAttribute ("name"), "U1");
    int singles = 0;
    for (auto* single : u1->getChildWithTagNameIterator ("Single"))
        singles += single->getIntAttribute ("id") == ChainRig::mono ? 1 : 0;
    // Only unit 17 is counted: it was not in the old preset, so exactly one means that the new
    // chain was stored once.
    EXPECT_EQ (singles, 1);
    EXPECT_EQ (category->getNumChildElements(), 0);
    EXPECT_TRUE (presets.userFile.loadFileAsString().contains ("id=\"" + juce::String (ChainRig::mono) + "\""));
    EXPECT_EQ (presets.currentPresetName, "U1");
}
}

namespace rkw::test
{
TEST (ChainEdits, AUnitWhoseIdWouldLandInTheChainRangeIsNeverARow)
{
    EquipTabRig rig ([] (rkw::sim::Scenario& s) {
        // Copied from a unit the simulator already offers, so that nothing but the id and the
        // names sets it apart.
        auto unit = s.units.front();
        unit.equipId = 19000;
        unit.shortName = "UA_1176_9";
        unit.longName = "Out Of Range UA_1176";
        unit.category = "compressor";
        s.units.push_back (unit);
    });
    // The session itself keeps no unit beyond its id range, and the menu
    // keeps none whose row id would leave the unit range.
    EXPECT_EQ (rig.session().getEquip (19000), nullptr);
    juce::PopupMenu insert;
    rig.tab->buildInsertMenu (insert);
    juce::StringArray rows;
    // Submenus are included, so the unit would be found in whichever category it had been filed.
    for (juce::PopupMenu::MenuItemIterator it (insert, true); it.next();)
        if (it.getItem().itemID != 0)
            rows.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    // 1000 + 19000 is the id of server chain 0: only the chain holds it.
    EXPECT_FALSE (rows.joinIntoString ("|").contains ("Out Of Range")) << rows.joinIntoString ("|");
    juce::StringArray holders;
    for (auto& row : rows)
        if (row.startsWith ("20000 "))
            holders.add (row);
    // Exactly one row may hold the id. Two rows with 20000 would make the choice ambiguous, as the
    // dispatcher sees only the number.
    EXPECT_EQ (holders.joinIntoString ("|"), "20000 " + rig.session().getChainMap().at (0)->name);
}

TEST (ChainEdits, EachPresetMenuStaysInsideItsThousandIds)
{
    EquipTabRig rig;
    auto& presets = rig.session().getPresetStore();
    addPresets (presets);
    presets.factoryRackPresets->deleteAllChildElements();
    presets.userRackPresets->deleteAllChildElements();
    // 1200 is more than the 1000 ids between one base and the next, so both lists have to be cut
    // short.
    for (int i = 0; i < 1200; ++i)
    {
        presets.factoryRackPresets->createNewChildElement ("Preset")->setAttribute ("name", "F" + juce::String (i));
        presets.userRackPresets->createNewChildElement ("Preset")->setAttribute ("name", "U" + juce::String (i));
    }
    juce::PopupMenu menu;
    rig.tab->fillChainPresetMenu (menu);
    // The start values lie outside the expected range on either side, so the first id found
    // replaces both.
    int lowest = 1 << 30, highest = 0, factory = 0, user = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (const int id = it.getItem().itemID; id != 0)
        {
            lowest = juce::jmin (lowest, id);
            highest = juce::jmax (highest, id);
            (id < 31000 ? factory : user) += 1;
        }
    // The lowest and highest ids together with 1000 entries on each side of 31000 show that both
    // ranges are filled to the end and not overrun.
    EXPECT_EQ (lowest, 30000);
    EXPECT_EQ (highest, 31999);
    EXPECT_EQ (factory, 1000);
    EXPECT_EQ (user, 1000);   // "Add / Remove..." and the first 999 presets
    // Each of the two lists reports that it was cut.
    EXPECT_GE (rig.sim.log().countContaining ("Chain Presets menu full"), 2);

    // The last user id loads the last preset it names; nothing beyond it exists.
    rig.setRack ("14,T");
    rig.tab->handleMenuResult (31999, 0);
    // Id 31000 is "Add / Remove..." and 31001 is U0, so 31999 is U998. The presets have no slots,
    // hence the check by name.
    EXPECT_EQ (presets.currentPresetName, "U998");
}

TEST (ChainPresetForm, AFailedWriteIsLoggedAndShownAndTheChangeIsKept)
{
    EquipTabRig rig;
    auto& presets = rig.session().getPresetStore();
    addPresets (presets);
    rig.setRack ("14,T");
    // The presets file's folder cannot be made: its place is taken by a file.
    const auto blocker = juce::File::createTempFile ("blocker");
    // A path below a regular file can never be created, so the write fails whatever rights the
    // user running the test has.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Kept so that the later, successful write goes to the rig's own presets file.
    const auto keptFile = presets.userFile;
    presets.userFile = blocker.getChildFile ("presets.xml");

    auto* root = presets.userRackPresets;
    ManageMenuDialog form (*root);
    pumpGenerations (2);
    form.confirmed = true;
    form.kindBox.setSelectedId (2, juce::sendNotificationSync);
    form.nameLabel.setText ("Keys", juce::dontSendNotification);
    // Dialogs left open by earlier tests may still be in the list, so only the growth is compared.
    const int dialogsBefore = (int) openOverlayDialogs().size();
    rig.tab->applyManageMenuAnswer (form, root);

    EXPECT_NE (root->getChildByAttribute ("name", "Keys"), nullptr) << "the document keeps the change";
    EXPECT_GE (rig.sim.log().countContaining ("ERROR, the chain presets could not be written"), 1);
    ASSERT_EQ ((int) openOverlayDialogs().size(), dialogsBefore + 1);
    EXPECT_TRUE (openOverlayDialogs().back()->getMessageLabel().getText().startsWith ("The chain presets could not be saved"));

    // The next write that can succeed stores it.
    presets.userFile = keptFile;
    // "Keys" is in the document already, yet applying the form again still writes the file, and
    // that brings the earlier change to disk.
    rig.tab->applyManageMenuAnswer (form, root);
    EXPECT_TRUE (keptFile.loadFileAsString().contains ("Keys"));
    blocker.deleteFile();
}

TEST (ChainPresetForm, TheFormClosesWithItsTab)
{
    EquipTabRig rig;
    addPresets (rig.session().getPresetStore());
    auto* modal = juce::ModalComponentManager::getInstance();
    // The modal manager is shared by the whole process, so the test compares with the count it
    // found and does not assume 0.
    const int modalBefore = modal->getNumModalComponents();
    juce::PopupMenu menu;
    rig.tab->fillChainPresetMenu (menu);
    // The base of the user range is the "Add / Remove..." entry of the top list, which opens the
    // form instead of loading a preset.
    rig.tab->handleMenuResult (EquipTab::userPresetBase, 0);   // "Add / Remove..."
    // A SafePointer turns null when its component is deleted, so the window can still be asked
    // about after the tab is gone.
    juce::Component::SafePointer<juce::DialogWindow> window (rig.tab->getManageMenuWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Add Cetegory/Preset");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (modal->getNumModalComponents(), modalBefore + 1);

    // The editor closes under the open form: no empty window stays, and
    // nothing holds the program modal.
    rig.tab.reset();
    // The window is gone as soon as the tab is, before any message has run. The modal count is
    // read only after pumping, since the manager may clear its list later.
    EXPECT_EQ (window, nullptr);
    pumpGenerations (2);
    EXPECT_EQ (modal->getNumModalComponents(), modalBefore);
}
}
