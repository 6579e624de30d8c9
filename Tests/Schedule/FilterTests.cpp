/*
 * Checks the two tick lists of the schedule page against a simulated session with a scripted set
 * of units. EquipFilter lists chains and single units, and PresetFilter lists the two racks
 * followed by the user's presets, each entry with the units it stands for. Ticks live in the
 * buttons while a filter exists; its destructor writes their positions to the schedule element of
 * the editor state, and the next constructor reads them back. State and presets therefore have to
 * be in place before a filter is built.
 */
#include "EquipFilter.h"
#include "PresetFilter.h"
#include "SimSession.h"

#include "Equip.h"
#include "MessagePump.h"
#include "PresetStore.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Units 1 and 42-44 with the names the TBD rule looks at, a server chain of 51-53
// and two single units 12 and 13 for the dual-mono slot.
void script (rkw::sim::Scenario& s)
{
    // The scenario is emptied first, since the expected lists below name every unit and would
    // break on any that were there before.
    s.units.clear();
    s.chains.clear();
    const auto add = [&] (int id, const char* instance, const char* longName, const char* category) {
        rkw::sim::Scenario::Unit u;
        u.equipId = id;
        u.shortName = instance;
        // The model is the instance name without its last part, so UA_1176_1 and UA_1176_2 share
        // the model UA_1176.
        u.model = juce::String (instance).upToLastOccurrenceOf ("_", false, false).toStdString();
        u.longName = longName;
        u.category = category;
        s.units.push_back (u);
    };
    add (12, "UA_1176_1", "A Leveller Left", "compressor");
    add (13, "UA_1176_2", "A Leveller Right", "compressor");
    // These four names mark the limits of the TBD rule. Names that begin with capital TBD are left
    // out, as in TBD 1 and TBDX, while Tbd unit and A TBD stay.
    add (1, "EL_DIST_1", "TBD 1", "compressor");
    add (42, "EL_DIST_2", "TBDX", "compressor");
    add (43, "SSL_GCOMP_1", "Tbd unit", "compressor");
    add (44, "NEVE_1064_1", "A TBD", "equalizer");
    add (51, "API_5500_1", "Chain First", "chain");
    add (52, "NEVE_1064_2", "Chain Second", "chain");
    add (53, "API_2500P_1", "Chain Third", "chain");
    rkw::sim::Scenario::Chain chain;
    chain.chainId = 0;
    chain.name = "House Chain";
    chain.category = "chain";
    chain.rows = { { 51, 51 }, { 52, 52 }, { 53, 53 } };
    s.chains.push_back (chain);
}

juce::StringArray texts (const std::vector<EquipFilter::EquipEntry>& entries)
{
    juce::StringArray out;
    for (auto& e : entries)
        out.add (e.button->getButtonText());
    return out;
}

juce::StringArray texts (const std::vector<PresetFilter::PresetEntry>& entries)
{
    juce::StringArray out;
    for (auto& e : entries)
        out.add (e.button->getButtonText());
    return out;
}

// Keeps the order of the units, so the comparisons below check order as well as content.
juce::String ids (const std::vector<std::shared_ptr<rkw::Equip>>& units)
{
    juce::StringArray out;
    for (auto& u : units)
        out.add (juce::String (u->equipId));
    return out.joinIntoString (",");
}

// Callers release the pointer into addChildElement, because a JUCE element takes ownership of its
// children.
std::unique_ptr<juce::XmlElement> parse (const char* xml)
{
    return juce::parseXML (juce::String (xml));
}
}

TEST (ScheduleFilters, TheEquipmentListShowsChainsOnceAndLeavesOutTbdNames)
{
    SimSession sim (true, script);
    EquipFilter filter (sim.session());
    // The chain takes one line, and its units 51 to 53 get none of their own. Unit 44 comes before
    // 43, so the list follows neither the ids nor the order of the script.
    EXPECT_EQ (texts (filter.getEntries()).joinIntoString ("|"), "House Chain|A Leveller Left|A Leveller Right|A TBD|Tbd unit");
    // A chain is represented by its first unit.
    EXPECT_EQ (filter.getEntries()[0].unit->equipId, 51);

    // No notification is sent, so getSelected has to work from the button states and not from a
    // click handler.
    filter.getEntries()[0].button->setToggleState (true, juce::dontSendNotification);
    filter.getEntries()[3].button->setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (ids (filter.getSelected()), "51,44");
    filter.deselectAll();
    EXPECT_TRUE (filter.getSelected().empty());
    // setSize calls resized before it returns, so the bounds can be read without running the
    // message loop.
    filter.setSize (250, 600);
    EXPECT_EQ (filter.getEntries()[2].button->getBounds(), juce::Rectangle<int> (10, 65, 250, 30));
}

TEST (ScheduleFilters, PresetsListChainsAAndBThenTheUsersPresetsDepthFirst)
{
    SimSession sim (true, script);
    auto& state = sim.session().getEditorState();
    // Chain A: a dual-mono pair 12/13, the second unit of the server chain (nothing), its first unit.
    state.getChildByName ("RackA")->addChildElement (
        parse ("<Dual mix=\"1\"><Single id=\"12\"/><Single id=\"13\"/></Dual>").release());
    state.getChildByName ("RackA")->addChildElement (parse ("<Single id=\"52\"/>").release());
    state.getChildByName ("RackA")->addChildElement (parse ("<Single id=\"51\"/>").release());
    state.getChildByName ("RackA")->addChildElement (parse ("<Audio/>").release());
    // Unit 200 does not exist and the second element has no id. Neither adds a unit, but Chain B
    // is still listed, with no units.
    state.getChildByName ("RackB")->addChildElement (parse ("<Single id=\"200\"/>").release());
    state.getChildByName ("RackB")->addChildElement (parse ("<Single/>").release());
    {
        auto& store = sim.session().getPresetStore();
        // The lock is held while the preset tree is edited and is released at the closing brace,
        // before the filter is built.
        const juce::ScopedLock sl (store.getLock());
        auto* presets = store.userRackPresets;
        ASSERT_NE (presets, nullptr);
        presets->addChildElement (parse ("<Preset name=\"P1\"><Single id=\"43\"/></Preset>").release());
        presets->addChildElement (parse ("<Category name=\"C\"><Preset name=\"P2\"/><Preset name=\"P3\"><Single id=\"44\"/></Preset></Category>").release());
        presets->addChildElement (parse ("<Preset name=\"P4\"/>").release());
    }

    PresetFilter filter (sim.session());
    // The category gets no entry of its own, and its presets appear where it stood, between P1 and
    // P4. Presets without units are listed too.
    EXPECT_EQ (texts (filter.getEntries()).joinIntoString ("|"), "Chain A|Chain B|P1|P2|P3|P4");
    // Both halves of the dual slot count, 12 and 13. Unit 52 is inside a chain but not its first
    // unit, so it adds nothing, while 51 stands for the whole chain.
    EXPECT_EQ (ids (filter.getEntries()[0].units), "12,13,51");
    EXPECT_EQ (ids (filter.getEntries()[1].units), "");
    EXPECT_EQ (ids (filter.getEntries()[4].units), "44");

    // The last ticked entry's units.
    filter.getEntries()[2].button->setToggleState (true, juce::dontSendNotification);
    filter.getEntries()[4].button->setToggleState (true, juce::dontSendNotification);
    // Ticking P1 and P3 gives only the units of P3, unlike the equipment list, which returns every
    // ticked unit.
    EXPECT_EQ (ids (filter.getSelected()), "44");
}

TEST (ScheduleFilters, TicksAreStoredAtDestructionAndRestoredAtConstruction)
{
    SimSession sim (true, script);
    auto* schedule = sim.session().getEditorState().getChildByName ("schedule");
    ASSERT_NE (schedule, nullptr);
    {
        // The filter gets its own block because the ticks are written when it is destroyed.
        EquipFilter filter (sim.session());
        for (int i : { 0, 3, 4 })
            filter.getEntries()[(size_t) i].button->setToggleState (true, juce::dontSendNotification);
    }
    // The numbers are positions in the list, not unit ids: 0, 3 and 4 stand for units 51, 44 and
    // 43.
    EXPECT_EQ (schedule->getStringAttribute (EquipFilter::storedTicksAttribute), "0:3:4");

    struct Case
    {
        const char* stored;
        const char* ticked;
    };
    // An empty part between two colons reads as 0, so 2::4 ticks entry 0 as well. Position 99 lies
    // beyond the five entries and is ignored.
    const Case cases[] = {
        { "0:3:4", "0,3,4" },
        { "2::4", "0,2,4" },
        { "1:99", "1" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        // Has to be set anew for each case, because the filter of the previous round overwrote it
        // on destruction, 2::4 for instance with 0:2:4.
        schedule->setAttribute (EquipFilter::storedTicksAttribute, c.stored);
        EquipFilter filter (sim.session());
        juce::StringArray ticked;
        for (size_t i = 0; i < filter.getEntries().size(); ++i)
            if (filter.getEntries()[i].button->getToggleState())
                ticked.add (juce::String ((int) i));
        EXPECT_EQ (ticked.joinIntoString (","), c.ticked) << c.stored;
    }

    schedule->setAttribute (PresetFilter::storedTicksAttribute, "1");
    {
        PresetFilter filter (sim.session());
        EXPECT_TRUE (filter.getEntries()[1].button->getToggleState());
        // The tick is removed before destruction, so the stored 1 must be gone afterwards.
        filter.getEntries()[1].button->setToggleState (false, juce::dontSendNotification);
    }
    EXPECT_EQ (schedule->getStringAttribute (PresetFilter::storedTicksAttribute), "");
}
}
