/*
 * These tests drive the preset store against two XML files, one for factory and one for user
 * presets. A test writes the files or starts without them, opens a store, calls it, and checks the
 * XML in memory, the files and the log. Opening a second store on the same files shows what was
 * really saved, since it knows only what is on disk. Several lookups add empty elements in memory,
 * so the tests also check that such additions do not reach the files by themselves.
 */
#include "PresetStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using rkw::PresetStore;
using rkw::test::LogCapture;
using rkw::test::ScratchFolder;

namespace
{
// Members are built in the order they are declared, so the folder comes first because the paths
// after it need it. They are destroyed in reverse, so the log is closed before its folder is
// deleted.
class PresetStoreTest : public ::testing::Test
{
protected:
    // Each call builds a new store from the files as they are at that moment. Two stores opened in
    // one test share nothing but the disk.
    std::unique_ptr<PresetStore> open() { return std::make_unique<PresetStore> (factoryFile, userFile); }

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    // Lists the direct children in document order as tag and name, such as "Server:Tallowmere". A
    // child without a name leaves the part after the colon empty, as in "Equipment:". The parent
    // must not be null.
    static juce::StringArray childNames (juce::XmlElement* parent)
    {
        juce::StringArray names;
        for (auto* child : parent->getChildIterator())
            names.add (child->getTagName() + ":" + child->getStringAttribute ("name"));
        return names;
    }

    ScratchFolder folder;
    juce::File factoryFile = folder.child ("shared/presets.xml");
    juce::File userFile = folder.child ("user/presets.xml");
    LogCapture log { folder.child ("log.txt") };
};
}

// Missing files are a normal first start: both documents get the same skeleton in memory, nothing
// is written and nothing is logged.
TEST_F (PresetStoreTest, NoFilesGiveEmptySectionsAndWriteNothing)
{
    auto store = open();
    for (auto* doc : { store->factoryDocument.get(), store->userDocument.get() })
    {
        EXPECT_EQ (doc->getTagName(), "Top");
        EXPECT_EQ (childNames (doc), juce::StringArray ({ "Server:Tallowmere", "Equipment:" }));
        EXPECT_EQ (doc->getChildElement (0)->getNumChildElements(), 1);
        EXPECT_EQ (doc->getChildElement (0)->getChildElement (0)->getTagName(), "RackPresets");
    }
    EXPECT_EQ (store->serverName, "Tallowmere");
    // Compares pointers, not content: userRackPresets is the element inside the user document, so
    // a change made through it is part of the next save.
    EXPECT_EQ (store->userRackPresets, store->userServer->getChildElement (0));
    EXPECT_FALSE (factoryFile.exists());
    EXPECT_FALSE (userFile.exists());
    EXPECT_EQ (log.count ("preset store"), 0);
}

// The section is found by its name attribute, whatever its tag. "Other" stands before "Server"
// here and both are called Dunmarrow, so "Other" wins.
TEST_F (PresetStoreTest, ServerSectionIsTheFirstChildWithTheName)
{
    write (userFile, R"(<Top><Other name="Dunmarrow"><RackPresets><Preset name="p"/></RackPresets></Other><Server name="Dunmarrow"/></Top>)");
    auto store = open();
    // Opening has already made a Tallowmere section in the factory document. It is missing from
    // the list checked below, so choosing a server by name starts that document afresh.
    store->selectServer ("Dunmarrow");
    EXPECT_EQ (store->userServer->getTagName(), "Other");
    EXPECT_EQ (childNames (store->userRackPresets), juce::StringArray ({ "Preset:p" }));
    // The factory document had no such section: it is made in memory only.
    EXPECT_EQ (childNames (store->factoryDocument.get()), juce::StringArray ({ "Server:Dunmarrow", "Equipment:" }));
    EXPECT_FALSE (factoryFile.exists());
}

TEST_F (PresetStoreTest, LookupsOfNamesAndUnitPresets)
{
    // Two presets are called "deep": tag 1 lies two categories down but comes first in the text,
    // tag 2 is a direct child further on.
    write (userFile, R"(<Top><Server name="Tallowmere"><RackPresets>)"
                     R"(<Category name="A"><Category name="B"><Preset name="deep" tag="1"/></Category></Category>)"
                     R"(<Preset name="deep" tag="2"/></RackPresets></Server>)"
                     R"(<Equipment><Equip name="UA_1176"><Preset name="Vocal"/><Preset name="Drums"/><Preset/></Equip></Equipment></Top>)");
    auto store = open();
    // The search goes depth first in document order and so returns tag 1. A search level by level
    // would have returned tag 2.
    auto* found = PresetStore::findPreset (store->userRackPresets, "deep");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getStringAttribute ("tag"), "1");
    EXPECT_EQ (PresetStore::findPreset (store->userRackPresets, "none"), nullptr);
    // The search may start at the top of the document, and it finds categories as well as presets.
    EXPECT_EQ (PresetStore::findPreset (store->userDocument.get(), "B")->getTagName(), "Category");

    // A preset without a name is listed as an empty string instead of being skipped, so the list
    // keeps one entry for each preset, in order.
    EXPECT_EQ (PresetStore::getPresetNames (store->userEquipment, "UA_1176"), juce::StringArray ({ "Vocal", "Drums", "" }));
    EXPECT_EQ (PresetStore::findEquipPreset (store->userEquipment, "UA_1176", "Drums"), store->userEquipment->getChildElement (0)->getChildElement (1));

    // A model without presets: nothing listed, an empty "Equip" made in memory.
    EXPECT_TRUE (PresetStore::getPresetNames (store->userEquipment, "SSL_4000").isEmpty());
    // Asking for the names of an unknown model has a side effect: an empty "Equip" for SSL_4000
    // now stands at the end of the section.
    EXPECT_EQ (childNames (store->userEquipment), juce::StringArray ({ "Equip:UA_1176", "Equip:SSL_4000" }));
    EXPECT_FALSE (userFile.loadFileAsString().contains ("SSL_4000"));

    // Only the name is checked afterwards; passing null clears it.
    store->setCurrentPreset (found);
    EXPECT_EQ (store->currentPresetName, "deep");
    store->setCurrentPreset (nullptr);
    EXPECT_EQ (store->currentPresetName, "");
}

TEST_F (PresetStoreTest, EmptyServerNameRereadsOnlyTheUserFile)
{
    write (factoryFile, R"(<Top><Server name="Quillmoor"><RackPresets><Preset name="f1"/></RackPresets></Server></Top>)");
    write (userFile, R"(<Top><Server name="Quillmoor"><RackPresets><Preset name="u1"/></RackPresets></Server></Top>)");
    auto store = open();
    store->selectServer ("Quillmoor");
    // Both files change behind the open store, so each list shows whether its own file was read
    // again.
    write (factoryFile, R"(<Top><Server name="Quillmoor"><RackPresets><Preset name="f2"/></RackPresets></Server></Top>)");
    write (userFile, R"(<Top><Server name="Quillmoor"><RackPresets><Preset name="u2"/></RackPresets></Server></Top>)");
    // An empty name keeps Quillmoor selected and reads the user file once more, which gives u2.
    // The factory list stays at f1 although its file now says f2.
    store->selectServer ("");
    EXPECT_EQ (store->serverName, "Quillmoor");
    EXPECT_EQ (childNames (store->factoryRackPresets), juce::StringArray ({ "Preset:f1" }));
    EXPECT_EQ (childNames (store->userRackPresets), juce::StringArray ({ "Preset:u2" }));
}

TEST_F (PresetStoreTest, UnitPresetWritesAndDeletes)
{
    auto store = open();
    // The second name has 150 characters, more than the 100 that are stored.
    const std::vector<PresetStore::Param> params { { 0, "Input", 0.25 }, { 1, juce::String::repeatedString ("n", 150), 1.0 } };
    // Unit presets may share a name: the second call adds another "Same" and does not replace the
    // first. Each call also saves, which the store opened next depends on.
    store->addUnitPreset ("UA_1176", "Same", params);
    store->addUnitPreset ("UA_1176", "Same", { { 0, "Input", 0.75 } });

    auto reread = open();
    auto* equip = PresetStore::getEquipElement (reread->userEquipment, "UA_1176");
    EXPECT_EQ (childNames (equip), juce::StringArray ({ "Preset:Same", "Preset:Same" }));
    // The first "Same" has two parameters and the second has one, so the count of 2 proves that
    // the earlier one is returned.
    auto* first = PresetStore::findEquipPreset (reread->userEquipment, "UA_1176", "Same");
    ASSERT_EQ (first->getNumChildElements(), 2);
    auto* param = first->getChildElement (1);
    EXPECT_EQ (param->getTagName(), "PARAM");
    EXPECT_EQ (param->getStringAttribute ("id"), "1");
    EXPECT_EQ (param->getStringAttribute ("name").length(), 100);
    EXPECT_EQ (param->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ (first->getChildElement (0)->getDoubleAttribute ("value"), 0.25);

    // Deleting by name takes away one of the two presets, not both, and saves the result at once.
    EXPECT_TRUE (reread->deleteUnitPreset ("UA_1176", "Same"));
    auto afterDelete = open();
    EXPECT_EQ (PresetStore::getPresetNames (afterDelete->userEquipment, "UA_1176").size(), 1);

    // Chain presets and categories refuse a name already used below the same parent.
    auto* category = PresetStore::addNamedChild (reread->userRackPresets, "Category", "Mixes");
    ASSERT_NE (category, nullptr);
    // Names must be unique among the children of one parent, whatever their tags: a category
    // "Mixes" blocks a preset "Mixes" beside it, and null is returned.
    EXPECT_EQ (PresetStore::addNamedChild (reread->userRackPresets, "Preset", "Mixes"), nullptr);
    // One level further down the name is free again, because only children of the same parent are
    // compared.
    EXPECT_NE (PresetStore::addNamedChild (category, "Preset", "Mixes"), nullptr);
    reread->currentPresetName = "Mixes";
    // Deleting the category takes the preset inside it along, and clears the current name because
    // it equals the deleted one.
    EXPECT_TRUE (reread->deleteNamedChild (reread->userRackPresets, "Mixes"));
    EXPECT_EQ (reread->currentPresetName, "");
    EXPECT_EQ (reread->userRackPresets->getNumChildElements(), 0);
}

// Builds a chain with each kind of element used here, saves it, loads it and saves it again. The
// two files must be equal byte for byte, so loading and saving neither reorders nor reformats
// anything.
TEST_F (PresetStoreTest, DocumentRoundTripsByteForByte)
{
    auto store = open();
    auto* category = PresetStore::addNamedChild (store->userRackPresets, "Category", "Vocal chains with a rather long category name");
    auto* chain = PresetStore::addNamedChild (category, "Preset", "Lead vocal");
    auto* single = chain->createNewChildElement ("Single");
    single->setAttribute ("name", "UA_1176_1");
    single->setAttribute ("id", 12);
    PresetStore::appendParams (*single, { { 0, "Input", 0.5 }, { 1, "Output", 0.125 }, { 2, "Attack", 1.0 } });
    auto* dual = chain->createNewChildElement ("Dual");
    dual->setAttribute ("mix", 0.75);
    dual->setAttribute ("link", 2);
    dual->setAttribute ("mid_side", 1);
    for (auto* id : { "13", "14" })
    {
        auto* side = dual->createNewChildElement ("Single");
        side->setAttribute ("name", juce::String ("SSL_4000_") + id);
        side->setAttribute ("id", id);
    }
    for (int slot = 0; slot < 2; ++slot)
    {
        auto* audio = chain->createNewChildElement ("Audio");
        // Attributes are written in the order they are set, and the line break checked further
        // down depends on that order.
        for (auto* key : { "link", "mid_side", "gain_link", "analog", "in" })
            audio->setAttribute (key, slot);
        for (auto* key : { "gain_left", "gain_right", "mix" })
            audio->setAttribute (key, 0.5 + slot);
    }
    // This is the only call here that saves, and it writes the whole user document, including the
    // chain built above. The literal is split after \xbc because the "c" of "cke" would otherwise
    // be read as a further hex digit.
    store->addUnitPreset ("UA_1176", juce::String::fromUTF8 ("Br\xc3\xbc" "cke & <Friends>"), { { 0, "Input", 0.3 } });

    const auto written = rkw::test::readBytes (userFile);
    EXPECT_TRUE (written.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Top>\r\n"));
    // Once every CR LF pair is gone no LF may be left, so there is no line that ends in LF alone.
    EXPECT_EQ (written.replace ("\r\n", "").indexOfChar ('\n'), -1);
    // The writer breaks once a line has more than 60 characters of attributes. From link to in
    // they take 54, so gain_left still fits and makes it 70, and gain_right starts the next line.
    // Audio lies five levels deep, which gives 10 spaces, and 7 more for "<Audio " make the 17 of
    // the second line.
    EXPECT_TRUE (written.contains ("\r\n"
                                   "          <Audio link=\"0\" mid_side=\"0\" gain_link=\"0\" analog=\"0\" in=\"0\" gain_left=\"0.5\"\r\n"
                                   "                 gain_right=\"0.5\" mix=\"0.5\"/>\r\n"))
        << written;

    juce::MemoryBlock first;
    userFile.loadFileAsData (first);
    auto reread = open();
    ASSERT_TRUE (reread->saveUserDocument());
    juce::MemoryBlock second;
    userFile.loadFileAsData (second);
    EXPECT_EQ (first, second);
    // The umlaut, the ampersand and the angle brackets must come back unchanged after being
    // escaped and parsed twice.
    EXPECT_NE (PresetStore::findEquipPreset (reread->userEquipment, "UA_1176", juce::String::fromUTF8 ("Br\xc3\xbc" "cke & <Friends>")), nullptr);
}

TEST_F (PresetStoreTest, UnreadableUserFileIsMovedAsideBeforeAnySave)
{
    // Cut off in the middle of a tag, as by an interrupted write, so it cannot be parsed but still
    // holds data worth keeping.
    const juce::String broken = "<Top><Server name=\"Tallowmere\"><RackPresets><Preset name=\"precious\"";
    write (userFile, broken);
    write (factoryFile, "not xml at all <<<");
    auto store = open();
    EXPECT_EQ (childNames (store->userDocument.get()), juce::StringArray ({ "Server:Tallowmere", "Equipment:" }));
    // The file is moved aside while the store is opened, before anything has been saved, so no
    // save can overwrite the only copy.
    const auto copies = userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "presets.xml.bad-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), broken);
    EXPECT_EQ (log.count ("preset store, ERROR, unreadable file moved aside"), 1);
    // The factory file is only read, never moved.
    EXPECT_TRUE (factoryFile.existsAsFile());
    EXPECT_EQ (log.count ("preset store, ERROR, unreadable file ignored"), 1);

    store->addUnitPreset ("UA_1176", "new", {});
    // The save has written a new presets.xml by now, and the copy must still hold the old text.
    EXPECT_EQ (copies[0].loadFileAsString(), broken);

    // An empty file is no fault and is simply replaced later.
    write (userFile, "");
    // The store is dropped at once; opening it is the whole step. The number of copies must stay
    // at 1.
    open();
    EXPECT_EQ (userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "presets.xml.bad-*").size(), 1);
}

TEST_F (PresetStoreTest, FailedSaveIsLoggedAndKeepsTheDocument)
{
    // A file where the folder should be makes every write fail.
    write (folder.child ("blocked"), "x");
    // Built directly because open() uses the fixture's own user file. The path runs through
    // "blocked", which is a file and not a folder.
    PresetStore store (factoryFile, folder.child ("blocked/presets.xml"));
    // The new preset is returned and stays in the document even though the save inside this call
    // fails.
    auto* preset = store.addUnitPreset ("UA_1176", "kept", {});
    EXPECT_EQ (PresetStore::findEquipPreset (store.userEquipment, "UA_1176", "kept"), preset);
    EXPECT_FALSE (store.saveUserDocument());
    // One failure comes from addUnitPreset and one from the explicit save, so at least two lines
    // are expected.
    EXPECT_GE (log.count ("preset store, ERROR, could not"), 2);
}
