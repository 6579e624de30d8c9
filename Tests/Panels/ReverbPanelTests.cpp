/*
 * Drives the BRIC_M7 and TC_M5000 panels against a simulated session and compares the MIDI bytes
 * that reach the simulator with the factory tables and the expected field encodings. A test builds
 * a panel through the fixture, edits it by knob, menu choice or parameter, ticks its send timer by
 * hand and reads back the messages recorded for that unit. That record grows through the test, so
 * most checks look at how many messages were added and at the newest one. The BRIC_M7 packs its
 * state into two checksummed blocks and sends at most one per tick, the system block first; the
 * TC_M5000 sends one short message per value and one for the program. Both have to keep refused
 * data marked until the link is back.
 */
#include "BRIC_M7.h"
#include "BricM7Labels.h"
#include "BricM7Programs.h"
#include "BricM7Sysex.h"
#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelTestSupport.h"
#include "ReverbPanels.h"
#include "SimSession.h"
#include "TC_M5000.h"
#include "TcM5000Programs.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

using rkw::test::pumpPosted;
using rkw::test::pumpUntil;
using rkw::test::SimSession;
using ClientAudio::msg_base;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// The two ids must differ, because midi() tells the units' messages apart by equipment id alone.
constexpr int bricUnit = 30;
constexpr int tcUnit = 31;

// Passed to SimSession as its scenario hook. The same name serves as short and long name, and it
// is the prefix under which the tests look parameters up, as in "BRIC_M7_1: Pre Delay".
void addReverbs (rkw::sim::Scenario& scenario)
{
    for (auto [id, model, name] : { std::tuple { bricUnit, "BRIC_M7", "BRIC_M7_1" }, { tcUnit, "TC_M5000", "TC_M5000_1" } })
    {
        rkw::sim::Scenario::Unit unit;
        unit.equipId = id;
        unit.model = model;
        unit.shortName = name;
        unit.longName = name;
        unit.category = "Reverb";
        scenario.units.push_back (unit);
    }
}

// A granted session with both reverb units in the rack listing.
struct ReverbTest : ::testing::Test
{
    // GoogleTest runs this once before the first test of the suite, so both installs are done
    // before a fixture asks PanelFactory for a panel.
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }

    // Declared before sim on purpose: members are constructed in this order and destroyed in
    // reverse, so the shared data is in place before the session starts and outlasts it.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addReverbs };

    // Unless told otherwise, the panel's send timer is stopped and the test ticks it.
    template <typename Panel>
    std::unique_ptr<Panel> build (int equipId, bool ownTimer = false)
    {
        // The factory returns the base type, so the panel is cast to the type the test names. On a
        // mismatch the base pointer still owns the panel and destroys it, and the caller gets
        // null. The function returns a value, which rules out ASSERT macros in here; each test
        // therefore checks the result itself.
        auto panel = PanelFactory::create (sim.session(), sim.unit (equipId));
        auto* typed = dynamic_cast<Panel*> (panel.get());
        if (typed == nullptr)
            return nullptr;
        // Ownership is given up only after the cast has succeeded. From here to the return, typed
        // is the sole handle on the panel.
        panel.release();
        typed->setSize (typed->getPanelWidth(), typed->getPanelHeight());
        // The tests tick the send timer themselves; the running one would
        // tick as well whenever pumping outlasts its interval on a busy machine.
        if (ownTimer)
            return std::unique_ptr<Panel> (typed);
        // The timer ids are members of the concrete panels, so the choice has to be made at
        // compile time; a plain if would still have to compile both branches for either type.
        if constexpr (std::is_same_v<Panel, TC_M5000>)
            typed->stopTimer (TC_M5000::midiTimerId);
        else if constexpr (std::is_same_v<Panel, BRIC_M7>)
            typed->stopTimer (BRIC_M7::sysexTimerId);
        // Knob notifications queued by construction are delivered before the first tick.
        pumpPosted (rkw::test::failAfterMs);
        return std::unique_ptr<Panel> (typed);
    }

    // The MIDI messages the simulator holds for the unit, oldest first.
    std::vector<Bytes> midi (int equipId)
    {
        // The result covers everything received since the session began, not just what is new.
        // Tests that want one step's messages remember the size beforehand and look past it.
        std::vector<Bytes> result;
        for (auto& e : sim.received (msg_base::MIDI_CMD))
            if (e->midi_cmd().equip_id() == equipId)
                result.emplace_back (e->midi_cmd().data().begin(), e->midi_cmd().data().end());
        return result;
    }

    // One tick of the panel's send timer; afterwards every message it queued has arrived.
    template <typename Panel>
    void tick (Panel& panel, int timerId)
    {
        // Calls the callback directly, as the timer would, then waits for the simulator to catch
        // up so that midi() can be read at once. A failed ASSERT leaves only this function; the
        // calling test carries on to its next check.
        panel.timerCallback (timerId);
        ASSERT_TRUE (sim.flush());
    }

    // The id is the underscore form, such as "BRIC_M7_1:_Pre_Delay", whereas the panel's
    // getParameterValue takes the name with spaces. The plain value is mapped to the parameter's 0
    // to 1 scale before it is set, because the host-side setter works on that scale.
    void setParameter (const juce::String& id, float plain)
    {
        auto* p = sim.session().getParameterStore().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }
};

// Copies a table row into a vector so that it can be compared directly with a received message.
Bytes bytesOf (const std::uint8_t* data, std::size_t n)
{
    return Bytes (data, data + n);
}

// Every system-exclusive message the unit gets is framed, 7-bit inside and
// carries its own correct checksum.
void expectWellFormed (const Bytes& m)
{
    // Checked first because the later lines index into the message and subtract from its size; on
    // a shorter message the unsigned subtraction for body would wrap round.
    ASSERT_TRUE (m.size() == rkw::bricM7SystemBlockLength || m.size() == rkw::bricM7ProgramDumpLength) << m.size();
    EXPECT_EQ (m.front(), 0xF0);
    EXPECT_EQ (m.back(), 0xF7);
    // Runs from the second byte to the last but one, leaving out the two framing bytes, which are
    // the only ones allowed to have the top bit set.
    for (size_t i = 1; i + 1 < m.size(); ++i)
        EXPECT_LT (m[i], 0x80) << "byte " << i;
    // The checksum covers what lies between the header and the checksum nibbles. The 1 taken off
    // is the closing 0xF7, so neither header nor framing enters the sum.
    const auto body = m.size() - 1 - rkw::bricM7ChecksumNibbles - rkw::bricM7HeaderLength;
    EXPECT_EQ (rkw::bricM7StoredChecksum (m.data(), m.size()), rkw::bricM7Crc16 (m.data() + rkw::bricM7HeaderLength, body));
}
}

//==============================================================================
// BRIC_M7

TEST_F (ReverbTest, BricM7SendsTheSystemBlockAtTheFirstTickAndProgramZeroAtTheSecond)
{
    // build() has already delivered the queued knob notifications, so an empty record here shows
    // that those mark data for sending without sending it.
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->hasOwnPresets());
    ASSERT_TRUE (sim.flush());
    EXPECT_TRUE (midi (bricUnit).empty()) << "nothing leaves before the first tick";

    tick (*panel, BRIC_M7::sysexTimerId);
    auto sent = midi (bricUnit);
    ASSERT_EQ (sent.size(), 1u);
    // The expected block is the table's own, with its four checksum bytes overwritten. They sit at
    // 72 to 75, just ahead of the final byte of the 77, and hold one nibble each, highest first:
    // 0x772E becomes 07 07 02 0E.
    auto expectedSystem = bytesOf (rkw::bricM7SystemBlock.data(), rkw::bricM7SystemBlock.size());
    for (size_t i = 0; i < 4; ++i)
        expectedSystem[72 + i] = Bytes { 0x07, 0x07, 0x02, 0x0E }[i];   // CRC 0x772E
    EXPECT_EQ (sent[0], expectedSystem);

    tick (*panel, BRIC_M7::sysexTimerId);
    sent = midi (bricUnit);
    ASSERT_EQ (sent.size(), 2u);
    const auto& program0 = rkw::bricM7Programs.front().dump;
    EXPECT_EQ (sent[1], bytesOf (program0.data(), program0.size()));
    // In the 157-byte dump the checksum nibbles are at 152 to 155, again right before the closing
    // byte. Spelling them out pins the value independently of the table comparison above.
    EXPECT_EQ (Bytes (sent[1].begin() + 152, sent[1].begin() + 156), (Bytes { 0x00, 0x08, 0x01, 0x06 }));   // CRC 0x0816

    tick (*panel, BRIC_M7::sysexTimerId);
    EXPECT_EQ (midi (bricUnit).size(), 2u) << "a clean tick sends nothing";
    EXPECT_TRUE (panel->areButtonsListening());
}

// Runs a table of edits, each expected to produce exactly one message of a known length. The edits
// build on each other in one panel, so every case compares with the latest block of its own kind
// and not with the initial one.
TEST_F (ReverbTest, BricM7EditsWriteTheirFieldsAndLeaveTheNeighboursAlone)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    // Two ticks clear the initial system block and program dump. Without them the first edit's
    // message would be mixed up with the start-up traffic.
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    ASSERT_EQ (midi (bricUnit).size(), 2u);

    auto* wetMix = panel->knobFor (16);
    auto* delayLevel = panel->knobFor (10);
    ASSERT_NE (wetMix, nullptr);
    ASSERT_NE (delayLevel, nullptr);

    struct Case
    {
        // A length of 77 means the edit belongs to the system block, 157 that it belongs to the
        // program dump. The offset is where the field's first byte stands in that message.
        const char* what;
        std::function<void()> edit;
        size_t length;
        size_t offset;
        Bytes written;
        size_t untouched;   // an offset beside the field that keeps its byte
    };
    // Wet Mix takes two bytes holding a nibble each, so full, 07 09, is 0x79 or 121. The audio
    // format is picked by its menu id, which starts at 1, and so id 3 is written as 2. Delay Level
    // fits in the single byte at 133.
    const Case cases[] = {
        { "Wet Mix Off", [&] { wetMix->setValue (0, juce::sendNotificationSync); }, 77, 8, { 0x00, 0x00 }, 10 },
        { "Wet Mix Full", [&] { wetMix->setValue (67, juce::sendNotificationSync); }, 77, 8, { 0x07, 0x09 }, 10 },
        { "Audio Format Mono R", [&] { panel->audioFormatChosen (3); }, 77, 13, { 0x02 }, 12 },
        { "Delay Level 15", [&] { delayLevel->setValue (15, juce::sendNotificationSync); }, 157, 133, { 0x0F }, 132 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = midi (bricUnit);
        // The last message of the same kind is what the unit held before the edit.
        Bytes previous;
        // Keeps overwriting previous, so the last match wins. The start-up ticks left one message
        // of either length, which is why it cannot stay empty.
        for (const auto& m : before)
            if (m.size() == c.length)
                previous = m;
        ASSERT_FALSE (previous.empty());

        c.edit();
        tick (*panel, BRIC_M7::sysexTimerId);
        const auto after = midi (bricUnit);
        // Exactly one more message: an edit to one block must not cause the other to be sent as
        // well.
        ASSERT_EQ (after.size(), before.size() + 1);
        const auto& m = after.back();
        expectWellFormed (m);
        ASSERT_EQ (m.size(), c.length);
        EXPECT_EQ (Bytes (m.begin() + (long) c.offset, m.begin() + (long) (c.offset + c.written.size())), c.written);
        EXPECT_EQ (m[c.untouched], previous[c.untouched]);
    }
    // The cases ran in order on the same panel, so the labels show the last choice for each
    // control.
    EXPECT_EQ (panel->getAudioFormatButton().getButtonText(), "Mono R");
    EXPECT_EQ (wetMix->getLabel().getText(), "Full");
}

// Covers the two sides of sending whole blocks from a timer: several edits between ticks collapse
// into one dump, and the system block takes precedence, so a program edit can wait for as long as
// system edits keep coming.
TEST_F (ReverbTest, BricM7SendsOneDumpForManyEditsAndHoldsItBackWhileTheSystemBlockKeepsChanging)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    auto* size = panel->knobFor (5);
    auto* wetMix = panel->knobFor (16);

    // Only the last value can be seen in the dump: 21 is 1 * 16 + 5, so bytes 102 and 103 hold 1
    // and 5. The second tick below shows that nothing remained to be sent.
    for (double v : { 3.0, 9.0, 21.0 })
        size->setValue (v, juce::sendNotificationSync);
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    auto sent = midi (bricUnit);
    ASSERT_EQ (sent.size(), 3u) << "three edits, one dump";
    ASSERT_EQ (sent[2].size(), 157u);
    EXPECT_EQ (sent[2][102], 21 >> 4);
    EXPECT_EQ (sent[2][103], 21 & 15);

    // A program edit waits while every tick finds the system block changed.
    size->setValue (4.0, juce::sendNotificationSync);
    for (double v : { 10.0, 20.0, 30.0 })
    {
        // Each pass marks the system block again before its tick, so that tick is used up by a
        // 77-byte message and the Size edit stays pending.
        wetMix->setValue (v, juce::sendNotificationSync);
        tick (*panel, BRIC_M7::sysexTimerId);
    }
    // The first tick that finds the system block unchanged releases the waiting dump. The count is
    // 3 from before, 3 system blocks and 1 dump, 7 in all.
    tick (*panel, BRIC_M7::sysexTimerId);
    sent = midi (bricUnit);
    ASSERT_EQ (sent.size(), 7u);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ (sent[i].size(), 77u) << "message " << i;
    ASSERT_EQ (sent[6].size(), 157u);
    EXPECT_EQ (sent[6][103], 4);
    // Message 5 is the last system block, so it carries the last mix value, 30, converted by
    // bricM7MixCode and split into high and low nibble.
    EXPECT_EQ (sent[5][8], rkw::bricM7MixCode (30) >> 4);
    EXPECT_EQ (sent[5][9], rkw::bricM7MixCode (30) & 15);
}

// The changed mark may be cleared only once the block has been accepted. If a refused send cleared
// it, the edit would stay on the panel and never reach the unit.
TEST_F (ReverbTest, BricM7EditMadeWhileDisconnectedLeavesAfterTheReconnection)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    ASSERT_EQ (midi (bricUnit).size(), 2u);

    sim.session().disconnectFromServer();
    // Disconnecting takes effect while messages are pumped, so the test waits for state 0 before
    // editing; otherwise the send could still go through.
    ASSERT_TRUE (pumpUntil ([&] { return sim.session().getConnectionState() == 0; }, rkw::test::failAfterMs));
    panel->knobFor (16)->setValue (0, juce::sendNotificationSync);
    // The callback is called directly because tick() would also demand a successful flush, and
    // there is no connection at this point.
    panel->timerCallback (BRIC_M7::sysexTimerId);
    EXPECT_TRUE (panel->isSystemDirty()) << "a refused block stays marked";

    ASSERT_TRUE (sim.connect());
    tick (*panel, BRIC_M7::sysexTimerId);
    const auto sent = midi (bricUnit);
    // One message more than before the disconnection: the kept block leaves once, and reconnecting
    // adds no MIDI of its own.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[2].size(), 77u);
    EXPECT_EQ (sent[2][8], 0);
    EXPECT_EQ (sent[2][9], 0);
    EXPECT_FALSE (panel->isSystemDirty());
}

// Checks a choice in three places: the panel's parameters and dump, the store's value tree, and a
// saved state loaded after the values were changed.
TEST_F (ReverbTest, BricM7ProgramAndTimeChoicesSurviveASavedState)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    auto& store = sim.session().getParameterStore();
    const int program = 40;
    // Whatever the store still had to write into its tree is written now.
    store.copyState();
    // Menu ids start at 1 because 0 means a dismissed menu, so list entry 40 is chosen with 41.
    panel->programChosen (program + 1);
    // Made after the program choice, which would otherwise overwrite it. Id 20 is scale entry 19,
    // or 0x13, and so bytes 104 and 105 hold 1 and 3.
    panel->scaleChosen (rkw::BricM7Scale::preDelay, 20);
    EXPECT_EQ (panel->getProgramButton().getButtonText(), juce::String (rkw::bricM7Programs[program].key));
    EXPECT_EQ (panel->getParameterValue ("BRIC_M7_1: Factory Preset"), program);
    EXPECT_EQ (panel->getParameterValue ("BRIC_M7_1: Pre Delay"), 19);
    EXPECT_EQ (panel->getProgramDump()[104], 0x01);
    EXPECT_EQ (panel->getProgramDump()[105], 0x03);
    // Size was not touched by hand, so it must still equal the field read from the chosen row;
    // this shows that the Pre Delay choice changed its own field only.
    const int size = panel->getParameterValue ("BRIC_M7_1: Size");
    EXPECT_EQ (size, rkw::bricM7ReadField (rkw::bricM7Programs[program].dump.data(), *rkw::bricM7ProgramFieldForParameter (5)));

    // The store's own copy carries the choices as well as the parameter objects.
    const auto copy = store.copyState();
    EXPECT_EQ ((int) copy.getChildWithProperty ("id", "BRIC_M7_1:_Factory_Preset").getProperty ("value"), program);
    EXPECT_EQ ((int) copy.getChildWithProperty ("id", "BRIC_M7_1:_Pre_Delay").getProperty ("value"), 19);

    juce::MemoryBlock saved;
    sim.plugin().getStateInformation (saved);
    // Both values are moved away first. Without that, the checks after the restore would pass even
    // if loading the state did nothing.
    setParameter ("BRIC_M7_1:_Factory_Preset", 0.0f);
    setParameter ("BRIC_M7_1:_Pre_Delay", 5.0f);
    ASSERT_EQ (panel->getParameterValue ("BRIC_M7_1: Factory Preset"), 0);
    sim.plugin().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (panel->getParameterValue ("BRIC_M7_1: Factory Preset"), program);
    EXPECT_EQ (panel->getParameterValue ("BRIC_M7_1: Pre Delay"), 19);
}

// Every factory row holds values up to the ends of its scales (Modulation
// "High", Reverb Time "30.00 Sec"): chosen from the menu, each row leaves as it
// stands, checksum included, and a panel built after a saved state was
// restored sends the same row again.
TEST_F (ReverbTest, BricM7EveryFactoryProgramLeavesByteForByteAndSurvivesASavedState)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    // The loops below take their length from the table, so a lost row would simply go untested;
    // the fixed count catches that.
    ASSERT_EQ (rkw::bricM7Programs.size(), 236u);

    std::vector<juce::MemoryBlock> saved (rkw::bricM7Programs.size());
    for (size_t i = 0; i < rkw::bricM7Programs.size(); ++i)
    {
        SCOPED_TRACE (rkw::bricM7Programs[i].key);
        const auto& row = rkw::bricM7Programs[i].dump;
        // Every row needs a single tick because choosing a program leaves the system block
        // unmarked. Row 0 is sent again too, although it is already loaded, since a choice marks
        // the dump whether or not it differs.
        panel->programChosen ((int) i + 1);
        ASSERT_TRUE (pumpPosted (rkw::test::failAfterMs));   // the knobs' own notifications write their fields too
        tick (*panel, BRIC_M7::sysexTimerId);
        const auto sent = midi (bricUnit);
        ASSERT_EQ (sent.back(), bytesOf (row.data(), row.size())) << "program " << i;
        EXPECT_EQ (panel->getParameterValue ("BRIC_M7_1: Factory Preset"), (int) i);
        sim.plugin().getStateInformation (saved[i]);
    }
    // Destroyed before any state is loaded, so the second loop depends only on what a newly built
    // panel reads from the restored parameters.
    panel.reset();

    for (size_t i = 0; i < rkw::bricM7Programs.size(); ++i)
    {
        SCOPED_TRACE (rkw::bricM7Programs[i].key);
        const auto& row = rkw::bricM7Programs[i].dump;
        sim.plugin().setStateInformation (saved[i].getData(), (int) saved[i].getSize());
        auto restored = build<BRIC_M7> (bricUnit);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getProgramButton().getButtonText(), juce::String (rkw::bricM7Programs[i].key));
        // A new panel sends its system block at the first tick and the program at the second, so
        // the row can be the last message only after both.
        tick (*restored, BRIC_M7::sysexTimerId);
        tick (*restored, BRIC_M7::sysexTimerId);
        const auto sent = midi (bricUnit);
        ASSERT_EQ (sent.back(), bytesOf (row.data(), row.size())) << "program " << i << " after the restore";
    }
}

// Moving the knobs to a program's values must not have the side effect of sending each one as a
// control message; the program has to leave as one dump.
TEST_F (ReverbTest, BricM7ProgramChoiceMovesTheKnobsWithoutSetControlMessages)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    tick (*panel, BRIC_M7::sysexTimerId);
    tick (*panel, BRIC_M7::sysexTimerId);
    const auto system = panel->getSystemBlock();
    // Picks the first program, which is the one already loaded. The dump is marked all the same,
    // so choosing a program again sends it again.
    panel->programChosen (1);
    EXPECT_EQ (panel->getProgramButton().getButtonText(), "Ambience: Large Ambience ");
    EXPECT_TRUE (panel->isProgramDirty());
    EXPECT_EQ (panel->getSystemBlock(), system) << "a program leaves the system block alone";

    panel->programChosen (0);   // dismissed
    EXPECT_EQ (panel->getProgramButton().getButtonText(), "Ambience: Large Ambience ");
    ASSERT_TRUE (pumpPosted (rkw::test::failAfterMs));
    tick (*panel, BRIC_M7::sysexTimerId);
    const auto sent = midi (bricUnit);
    // Two start-up messages and one for the choice. The dismissed menu, id 0, added none.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[2].size(), 157u);
    EXPECT_TRUE (sim.received (msg_base::SET_CONTROL).empty());

    // Only the input gain goes out as a set-control message, at once.
    setParameter ("BRIC_M7_1:_Input_Gain", 7.0f);
    ASSERT_TRUE (sim.flush());
    const auto controls = sim.received (msg_base::SET_CONTROL);
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0]->set_control().control_index(), 0);
    EXPECT_EQ (controls[0]->set_control().value(), 7.0f);
    // Input gain is held in neither block, so its change must not leave a dump or system block
    // waiting for the next tick.
    EXPECT_FALSE (panel->isProgramDirty() || panel->isSystemDirty());
}

// A menu id is an index into a scale or program list plus 1, so the ids have to run on without
// gaps from one submenu to the next. A gap would select the wrong entry for everything after it.
TEST_F (ReverbTest, BricM7MenusHoldEveryChoiceUnderItsRange)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);

    struct Walk
    {
        std::vector<juce::String> titles;
        std::vector<size_t> sizes;
        std::vector<int> ids;
        std::vector<juce::String> texts;
    };
    // Flattens a menu into one list of ids and one of texts, in display order. Submenus add a
    // title and an entry count; items directly at the top level add neither, which is how the
    // audio format menu ends up with no titles.
    auto walk = [] (const juce::PopupMenu& menu) {
        Walk w;
        for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        {
            auto& item = top.getItem();
            if (item.subMenu == nullptr)
            {
                w.ids.push_back (item.itemID);
                w.texts.push_back (item.text);
                continue;
            }
            w.titles.push_back (item.text);
            size_t n = 0;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next(); ++n)
            {
                w.ids.push_back (sub.getItem().itemID);
                w.texts.push_back (sub.getItem().text);
                EXPECT_TRUE (sub.getItem().isEnabled);
                EXPECT_FALSE (sub.getItem().isTicked);
            }
            w.sizes.push_back (n);
        }
        return w;
    };
    auto expectIdsInOrder = [] (const Walk& w, int count) {
        // The size is asserted before the loop so that indexing stays within the list. The ASSERT
        // ends this lambda only, not the test.
        ASSERT_EQ ((int) w.ids.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (w.ids[(size_t) i], i + 1);
    };

    const auto programs = walk (panel->buildProgramMenu());
    EXPECT_EQ (programs.titles.size(), 12u);
    expectIdsInOrder (programs, 236);

    const auto preDelay = walk (panel->buildScaleMenu (rkw::BricM7Scale::preDelay));
    EXPECT_EQ (preDelay.titles.size(), 6u);
    EXPECT_EQ (preDelay.titles.front(), "0 - 38ms");
    EXPECT_EQ (preDelay.sizes.front(), 20u);
    expectIdsInOrder (preDelay, 86);

    const auto reverbTime = walk (panel->buildScaleMenu (rkw::BricM7Scale::reverbTime));
    EXPECT_EQ (reverbTime.titles.size(), 11u);
    EXPECT_EQ (reverbTime.sizes.front(), 16u);
    expectIdsInOrder (reverbTime, 137);
    // The first submenu holds entries 0 to 15, so index 16 is the first one of the second.
    EXPECT_EQ (reverbTime.texts[16], "1.00 Sec ") << "the second range begins at 1 s";

    const auto delayTime = walk (panel->buildScaleMenu (rkw::BricM7Scale::delayTime));
    EXPECT_EQ (delayTime.titles.size(), 9u);
    expectIdsInOrder (delayTime, 113);

    const auto format = walk (panel->buildAudioFormatMenu());
    EXPECT_TRUE (format.titles.empty());
    EXPECT_EQ (format.texts, (std::vector<juce::String> { "Stereo", "Mono L", "Mono R" }));

    // Id 20 stands for the entry at index 19, hence the comparison with texts[19].
    panel->scaleChosen (rkw::BricM7Scale::preDelay, 20);
    EXPECT_EQ (panel->getScaleButton (rkw::BricM7Scale::preDelay).getButtonText(), preDelay.texts[19]);
    // The list has 86 entries, so 87 is the first id past its end. The earlier choice must survive
    // such an id.
    panel->scaleChosen (rkw::BricM7Scale::preDelay, 87);   // beyond the list: the parameter's text comes back
    EXPECT_EQ (panel->getScaleButton (rkw::BricM7Scale::preDelay).getButtonText(), preDelay.texts[19]);
}

// The buttons ignore clicks until the send timer has fired once, and a tick of a different timer
// must not open them early.
TEST_F (ReverbTest, BricM7ButtonsWaitForTheFirstTickAndThePanelIsDrawn)
{
    auto panel = build<BRIC_M7> (bricUnit);
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->areButtonsListening());
    panel->timerCallback (ControlMgr::batchTimerId);   // the base's batch timer sends nothing here
    EXPECT_FALSE (panel->areButtonsListening());
    tick (*panel, BRIC_M7::sysexTimerId);
    EXPECT_TRUE (panel->areButtonsListening());

    ASSERT_GT (panel->getWidth(), 0);
    // knobFor counts from 1, unlike getKnob on the TC_M5000 panel, which counts from 0.
    for (int i = 1; i <= 17; ++i)
    {
        auto* knob = panel->knobFor (i);
        EXPECT_TRUE (panel->getLocalBounds().contains (knob->getBounds())) << "knob " << i;
        EXPECT_FALSE (knob->getBounds().isEmpty()) << "knob " << i;
    }
    // In JUCE child 0 is at the back of the z-order, so this fixes the drawing order as well as
    // the index.
    EXPECT_EQ (panel->getIndexOfChildComponent (panel->knobFor (16)), 0) << "Wet Mix is the first child";
    rkw::test::savePicture (PanelInspector::render (*panel), "bric_m7_knobs");
}

// The panel's own timer, left running, sends the system block and then program 0.
TEST_F (ReverbTest, BricM7TimerRunsEvery1500MsAndSendsByItself)
{
    auto panel = build<BRIC_M7> (bricUnit, true);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTimerInterval (BRIC_M7::sysexTimerId), 1500);
    // Two intervals have to pass, about 3 seconds, so failAfterMs must be longer than that. The
    // test accepts more than two messages because the timer keeps running while it pumps.
    ASSERT_TRUE (pumpUntil ([&] { return midi (bricUnit).size() >= 2; }, rkw::test::failAfterMs));
    const auto sent = midi (bricUnit);
    EXPECT_EQ (sent[0].size(), rkw::bricM7SystemBlockLength);
    const auto& program0 = rkw::bricM7Programs.front().dump;
    EXPECT_EQ (sent[1], bytesOf (program0.data(), program0.size()));
    EXPECT_TRUE (panel->areButtonsListening());
}

//==============================================================================
// TC_M5000

namespace
{
// One decoded message. For a program message value is unused and set to 0.
struct TcMessage
{
    bool isProgram;
    int number;   // parameter number or program number
    int value;
};

// Reads the TC_M5000's messages back; every data byte stays below 0x80.
std::vector<TcMessage> decodeTc (const std::vector<Bytes>& sent)
{
    // The length decides the kind: 8 bytes for a value, 6 for a program, and a failure for
    // anything else. EXPECT is used throughout so that decoding carries on and the caller still
    // gets a list, though a message of unknown length is missing from it.
    std::vector<TcMessage> result;
    for (const auto& m : sent)
    {
        for (auto b : m)
            EXPECT_LT (b, 0x80);
        if (m.size() == 8)
        {
            EXPECT_EQ (Bytes (m.begin(), m.begin() + 4), (Bytes { 0x33, 0x01, 0x01, 0x00 }));
            // The parameter number is two whole bytes, 20 09 giving 0x2009, while the value is two
            // groups of 7 bits: 0F 4F is 15 * 128 + 79 = 1999.
            result.push_back ({ false, (m[4] << 8) | m[5], (m[6] << 7) | m[7] });
        }
        else if (m.size() == 6)
        {
            EXPECT_EQ (Bytes (m.begin(), m.begin() + 5), (Bytes { 0x33, 0x01, 0x01, 0x02, 0x20 }));
            result.push_back ({ true, m[5], 0 });
        }
        else
            ADD_FAILURE() << "a message of " << m.size() << " bytes";
    }
    return result;
}
}

// Unlike the BRIC_M7, this panel sends its values without waiting for a tick, and it does not send
// the program it shows.
TEST_F (ReverbTest, TcM5000FreshPanelSendsItsNineteenValuesAndShowsTheDefaultProgram)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->hasOwnPresets());
    ASSERT_TRUE (sim.flush());
    const auto sent = decodeTc (midi (tcUnit));
    ASSERT_EQ (sent.size(), 19u) << "no program message at construction";
    for (int i = 0; i < 19; ++i)
    {
        EXPECT_FALSE (sent[(size_t) i].isProgram);
        // Parameter numbers follow the order of the session's parameter list from 0x2000 on, so
        // message i can be matched with list entry i below.
        EXPECT_EQ (sent[(size_t) i].number, 0x2000 + i);
        // Takes the part of the listed name after the first ": " and puts the unit's name back in
        // front, which gives the form getParameterValue expects.
        EXPECT_EQ (sent[(size_t) i].value, panel->getParameterValue (juce::String ("TC_M5000_1: ") + sim.session().instanceParams ("TC_M5000_1")[(size_t) i]->name.fromFirstOccurrenceOf (": ", false, false)));
    }
    EXPECT_EQ (panel->getProgramButton().getButtonText(), "Alg: Reverb 1:  Prog: Church 1      ");
    // One frame per digit of the program number, hundreds first. Digit 0 is frame 16, so 16, 16,
    // 17 reads 001.
    EXPECT_EQ (panel->getDigitFrames(), (std::vector<int> { 16, 16, 17 }));
    // These four knobs are used by the second bank only, and the default program is in the first.
    for (int i = 19; i < 23; ++i)
        EXPECT_FALSE (panel->getKnob (i).isVisible()) << i;
    EXPECT_EQ (panel->getKnob (3).getValueLabel().getText(), "4.2 Sec");
    EXPECT_EQ (panel->getKnob (1).getValueLabel().getText(), "0.0 dB");
    EXPECT_EQ (sim.received (msg_base::SET_CONTROL).size(), 0u);
}

// Chooses every program in turn and checks messages, knobs, digits and parameter. A choice sends
// straight away, without a tick: the bank's values in list order, then the program number.
TEST_F (ReverbTest, TcM5000EveryFactoryProgramRoundTripsInSevenBitGroups)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    const auto& list = sim.session().instanceParams ("TC_M5000_1");
    ASSERT_TRUE (sim.flush());
    int chosen = 0;
    for (int b = 0; b < (int) rkw::tcM5000Programs.size(); ++b)
    {
        const auto& bank = rkw::tcM5000Programs[(size_t) b];
        // Entry 0 of the first bank is skipped: its item id would be 0, the value of a dismissed
        // menu. That leaves 15 programs there and 24 in the second bank, 39 together.
        for (int k = b == 0 ? 1 : 0; k < (int) bank.programs.size(); ++k)
        {
            const auto& program = bank.programs[(size_t) k];
            SCOPED_TRACE (program.name);
            // Counted before the choice, so that the slice taken afterwards holds this program's
            // messages and no earlier ones.
            const auto before = midi (tcUnit).size();
            panel->programChosen (rkw::tcM5000ItemId (b, k));
            ASSERT_TRUE (sim.flush());
            auto all = midi (tcUnit);
            const auto sent = decodeTc (std::vector<Bytes> (all.begin() + (long) before, all.end()));
            const size_t count = b == 0 ? 19 : 23;
            ASSERT_EQ (sent.size(), count + 1);
            for (size_t i = 0; i < count; ++i)
            {
                auto* p = list[i];
                const auto& range = p->getNormalisableRange();
                // Table values may lie outside a parameter's range. What is sent is the limited
                // value, and the knob is limited once more by its own minimum and maximum.
                const int expected = (int) juce::jlimit (range.start, range.end, (float) program.values[i]);
                EXPECT_EQ (sent[i].number, 0x2000 + (int) i);
                EXPECT_EQ (sent[i].value, expected) << "control " << i;
                EXPECT_EQ ((int) panel->getKnob ((int) i).getValue(), juce::jlimit ((int) panel->getKnob ((int) i).getMinimum(), (int) panel->getKnob ((int) i).getMaximum(), expected)) << "control " << i;
            }
            EXPECT_TRUE (sent.back().isProgram);
            EXPECT_EQ (sent.back().number, program.number);
            EXPECT_EQ (panel->getParameterValue ("TC_M5000_1: Factory Preset"), rkw::tcM5000ItemId (b, k));
            for (int i = 19; i < 23; ++i)
                EXPECT_EQ (panel->getKnob (i).isVisible(), b == 1);
            const auto n = program.number;
            // The number is split into decimal digits: 27 would give frames 16, 18 and 23.
            EXPECT_EQ (panel->getDigitFrames(), (std::vector<int> { 16 + n / 100, 16 + (n / 10) % 10, 16 + n % 10 }));
            ++chosen;
        }
    }
    EXPECT_EQ (chosen, 39);

    // "Nuclear" holds Pre Delay 1999: two 7-bit groups, 0F 4F.
    const auto before = midi (tcUnit).size();
    panel->programChosen (rkw::tcM5000ItemId (1, 6));
    ASSERT_TRUE (sim.flush());
    // Values leave in list order, so the tenth message after the choice is number 0x2009, Pre
    // Delay.
    const auto preDelay = midi (tcUnit)[before + 9];
    EXPECT_EQ (preDelay, (Bytes { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x0F, 0x4F }));
    EXPECT_EQ (panel->getKnob (6).getValue(), 25.0) << "Diffuse 27 is limited to the range";
    panel->programChosen (rkw::tcM5000ItemId (0, 5));
    EXPECT_EQ (panel->getKnob (0).getValueLabel().getText(), "100 %");
}

// Knob moves are collected until a tick, so the latest value is sent once. The same mark on the
// knob carries a move over a lost connection.
TEST_F (ReverbTest, TcM5000KnobMovesLeaveOnceAtTheNextTickAndSurviveADisconnection)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (sim.flush());
    const auto initial = midi (tcUnit).size();
    auto& preDelay = panel->getKnob (9);

    // This move stays pending over the first tick and is replaced by 1999 before the second, so
    // 1000 must never reach the unit.
    preDelay.setValue (1000, juce::sendNotificationSync);
    tick (*panel, TC_M5000::midiTimerId);   // the first tick only opens the program button
    EXPECT_TRUE (panel->isButtonListening());
    EXPECT_EQ (midi (tcUnit).size(), initial);
    preDelay.setValue (1999, juce::sendNotificationSync);
    tick (*panel, TC_M5000::midiTimerId);
    auto sent = midi (tcUnit);
    ASSERT_EQ (sent.size(), initial + 1) << "two moves, one message";
    EXPECT_EQ (sent.back(), (Bytes { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x0F, 0x4F }));
    tick (*panel, TC_M5000::midiTimerId);
    EXPECT_EQ (midi (tcUnit).size(), initial + 1);

    sim.session().disconnectFromServer();
    ASSERT_TRUE (pumpUntil ([&] { return sim.session().getConnectionState() == 0; }, rkw::test::failAfterMs));
    preDelay.setValue (300, juce::sendNotificationSync);
    // Bypasses tick(), whose flush check needs a connection.
    panel->timerCallback (TC_M5000::midiTimerId);
    EXPECT_TRUE (preDelay.isChanged()) << "a refused message stays marked";
    ASSERT_TRUE (sim.connect());
    tick (*panel, TC_M5000::midiTimerId);
    sent = midi (tcUnit);
    ASSERT_EQ (sent.size(), initial + 2);
    // 300 is 2 * 128 + 44, so the groups are 02 and 2C. The move made while offline is the only
    // one added.
    EXPECT_EQ (sent.back(), (Bytes { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 300 >> 7, 300 & 0x7F }));
}

// The panel's own timer, left running, opens the program button and sends a knob move.
TEST_F (ReverbTest, TcM5000TimerRunsEvery500MsAndSendsByItself)
{
    auto panel = build<TC_M5000> (tcUnit, true);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTimerInterval (TC_M5000::midiTimerId), 500);
    ASSERT_TRUE (sim.flush());
    const auto initial = midi (tcUnit).size();
    // The first timer run only opens the button. Waiting for it makes sure that the knob move
    // falls to a later run, the one that sends.
    ASSERT_TRUE (pumpUntil ([&] { return panel->isButtonListening(); }, rkw::test::failAfterMs));
    panel->getKnob (9).setValue (700, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return midi (tcUnit).size() > initial; }, rkw::test::failAfterMs));
    // 700 is 5 * 128 + 60, giving 05 and 3C.
    EXPECT_EQ (midi (tcUnit).back(), (Bytes { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 700 >> 7, 700 & 0x7F }));
    EXPECT_EQ (panel->getTimerInterval (TC_M5000::midiTimerId), 500) << "it starts itself again";
}

// A program chosen while the link is down leaves whole once it is back: every
// value first, the program message after them.
TEST_F (ReverbTest, TcM5000ProgramRefusedWhileDisconnectedLeavesAtTheNextTick)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    tick (*panel, TC_M5000::midiTimerId);   // opens the program button
    // Everything up to here, the values sent by the new panel, is left out of the later slice.
    const auto initial = midi (tcUnit).size();

    sim.session().disconnectFromServer();
    ASSERT_TRUE (pumpUntil ([&] { return sim.session().getConnectionState() == 0; }, rkw::test::failAfterMs));
    const int b = 1, k = 6;
    const auto& program = rkw::tcM5000Programs[(size_t) b].programs[(size_t) k];
    panel->programChosen (rkw::tcM5000ItemId (b, k));
    // A second refusal must not drop anything either; the whole program has to stay pending
    // through repeated attempts.
    panel->timerCallback (TC_M5000::midiTimerId);   // still refused
    EXPECT_EQ (panel->getParameterValue ("TC_M5000_1: Factory Preset"), rkw::tcM5000ItemId (b, k));

    ASSERT_TRUE (sim.connect());
    tick (*panel, TC_M5000::midiTimerId);
    auto all = midi (tcUnit);
    // The slice below starts at initial, so the record has to be at least that long.
    ASSERT_GE (all.size(), initial);
    const auto sent = decodeTc (std::vector<Bytes> (all.begin() + (long) initial, all.end()));
    ASSERT_EQ (sent.size(), 24u) << "23 values and the program";
    for (size_t i = 0; i < 23; ++i)
    {
        EXPECT_FALSE (sent[i].isProgram) << i;
        EXPECT_EQ (sent[i].number, 0x2000 + (int) i);
    }
    EXPECT_TRUE (sent.back().isProgram);
    EXPECT_EQ (sent.back().number, program.number);

    // A further tick adds nothing, which shows that the marks were cleared once the messages had
    // been accepted.
    tick (*panel, TC_M5000::midiTimerId);
    EXPECT_EQ (midi (tcUnit).size(), all.size()) << "sent once";
}

TEST_F (ReverbTest, TcM5000ProgramChoiceSurvivesASavedState)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    auto& store = sim.session().getParameterStore();
    store.copyState();
    // The last program of the second bank. Item ids are 256 times the bank plus the entry, here
    // 279.
    const int id = rkw::tcM5000ItemId (1, 23);
    panel->programChosen (id);
    EXPECT_EQ ((int) store.copyState().getChildWithProperty ("id", "TC_M5000_1:_Factory_Preset").getProperty ("value"), id);

    juce::MemoryBlock saved;
    sim.plugin().getStateInformation (saved);
    // Moves the choice to another program so that the restore has something to bring back.
    setParameter ("TC_M5000_1:_Factory_Preset", 1.0f);
    sim.plugin().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (panel->getParameterValue ("TC_M5000_1: Factory Preset"), id);

    // A dismissed menu changes nothing. What the restore sent is counted
    // once it has all arrived.
    ASSERT_TRUE (sim.flush());
    const auto before = midi (tcUnit).size();
    panel->programChosen (0);
    ASSERT_TRUE (sim.flush());
    EXPECT_EQ (midi (tcUnit).size(), before);
}

// The meter frame is the number of the highest bit set among the low ten, or 0 if none is; higher
// bits are ignored. The second half walks the program menu and the knob layout.
TEST_F (ReverbTest, TcM5000MetersShowTheHighestLitSegmentAndTheMenuOffersEveryProgram)
{
    auto panel = build<TC_M5000> (tcUnit);
    ASSERT_NE (panel, nullptr);
    auto unit = sim.unit (tcUnit);
    struct Case
    {
        double reading;
        int frame;
    };
    // Readings beyond the int range saturate; one that is not a number counts as 0.
    const double huge = 1.0e300, infinity = std::numeric_limits<double>::infinity();
    // 15 has bits 0 to 3 set and gives 4; 515 has bit 9 set and gives 10; 1026 gives 2, since bit
    // 10 does not count. Large finite readings end at the highest int, whose low bits are all set,
    // and large negative ones at the lowest, whose low bits are clear. Infinity counts as 0
    // instead of saturating. 4294967297 is 2^32 + 1, which would give 1 if it wrapped.
    for (auto c : { Case { 0, 0 }, Case { 15, 4 }, Case { 512 + 3, 10 }, Case { 1024 + 2, 2 }, Case { huge, 10 },
                    Case { -huge, 0 }, Case { infinity, 0 }, Case { std::numeric_limits<double>::quiet_NaN(), 0 },
                    Case { 4294967297.0, 10 }, Case { 2147483647.5, 10 } })
    {
        unit->setIndicatorValue (0, c.reading);
        unit->setIndicatorValue (1, c.reading);
        // Called by hand, so the frames can be read right after the readings are set, without
        // waiting for a timer.
        panel->updateMeters();
        EXPECT_EQ (panel->getMeterFrame (0), c.frame) << c.reading;
        EXPECT_EQ (panel->getMeterFrame (1), c.frame) << c.reading;
    }

    std::vector<juce::String> titles;
    std::vector<int> ids;
    juce::String second;
    const auto menu = panel->buildProgramMenu();
    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
    {
        ASSERT_NE (top.getItem().subMenu, nullptr);
        titles.push_back (top.getItem().text);
        for (juce::PopupMenu::MenuItemIterator sub (*top.getItem().subMenu); sub.next();)
        {
            ids.push_back (sub.getItem().itemID);
            // Filled once, by the first entry text that is not empty; later entries leave it
            // alone.
            if (second.isEmpty())
                second = sub.getItem().text;
        }
    }
    EXPECT_EQ (titles, (std::vector<juce::String> { "Reverb 1: ", "Reverb 2: " }));
    ASSERT_EQ (ids.size(), 39u);
    EXPECT_EQ (ids.front(), 1);
    // The first bank supplies ids 1 to 15 at indices 0 to 14, so index 15 is where the second bank
    // begins, at 256.
    EXPECT_EQ (ids[15], 256);
    EXPECT_EQ (ids.back(), 256 + 23);
    EXPECT_EQ (second, "Reverb 1: Church 1      ");

    ASSERT_GT (panel->getWidth(), 0);
    // Includes the four knobs that are hidden at this point, since their bounds must fit as well
    // once a program of the second bank shows them.
    for (int i = 0; i < 23; ++i)
        EXPECT_TRUE (panel->getLocalBounds().contains (panel->getKnob (i).getBounds())) << i;
    rkw::test::savePicture (PanelInspector::render (*panel), "tc_m5000_knobs");
}
