/*
 * Tests of EquipComp, the base of the equipment panels: size and painting from the background
 * picture, saved state, user and factory presets, linked controls and radio groups. Most of them
 * build a panel on a hand-made unit in the fixture's session and look at parameters, widgets or
 * the presets file. The link tests use LinkedPanel, where a slider move spreads through posted
 * messages, so values are read only after settle has pumped them to rest. The last test takes its
 * unit from a simulated rack and checks which messages arrive there.
 */
#include "DataPaths.h"
#include "EquipComp.h"
#include "MessagePump.h"
#include "PanelTestSupport.h"
#include "RadioGroupIds.h"
#include "SimSession.h"

#include <gtest/gtest.h>

using rkw::test::failAfterMs;
using rkw::test::pumpPosted;
using rkw::test::pumpUntil;
using rkw::test::SimSession;

namespace
{
// Builds a unit straight from an equip_info message, without a rack. The instance name ends up in
// the saved state and the parameter names, while presets are filed under the model, so two units
// of one model share them.
std::shared_ptr<rkw::Equip> makeUnit (int equipId, const char* instance, const char* model)
{
    ClientAudio::equip_info info;
    info.set_equip_id (equipId);
    info.set_short_name (instance);
    info.set_model (model);
    return std::make_shared<rkw::Equip> (info, false);
}

// A two-channel panel of its own: two knobs and two switches in link pairs.
struct LinkedPanel : EquipComp
{
    // The upper end of b can be chosen, so that a case can make a relative move run into the end
    // of the partner's range.
    LinkedPanel (rkw::Session& s, double bMaximum)
        : EquipComp (s, makeUnit (14, "UA_1176_2", "UA_1176"), rkw::test::kit::background)
    {
        a.setRange (0.0, 10.0, 1.0);
        b.setRange (0.0, bMaximum, 1.0);
        for (auto* t : { &left, &right })
            t->setClickingTogglesState (true);
        // The links hold plain pointers to this class's own widgets, so they are valid only while
        // the derived part of the panel lives.
        sliderLinks.push_back ({ &a, &b, 0.0f });
        buttonLinks.push_back ({ &left, &right, false });
        addLinkListeners();
        addLinkListeners();   // twice changes nothing
    }
    // The widgets belong to this class and are destroyed before the EquipComp base. The listeners
    // are taken off here, while both sides still exist.
    ~LinkedPanel() override
    {
        for (auto* s : { &a, &b })
            s->removeListener (this);
        for (auto* t : { &left, &right })
            t->removeListener (this);
    }
    juce::Slider a, b;
    juce::ToggleButton left, right;
};

// One move in a link test: the slider to set, its new value, and where both sliders must rest
// afterwards.
struct Step
{
    char slider;   // 'a' or 'b'
    double value;
    double expectA, expectB;
};

// A linked slider follows through an asynchronous notification, and may set
// its partner the same way: rounds of what was posted run until one moves
// neither slider.
void settle (LinkedPanel& p)
{
    // The limit of ten rounds turns two sliders that keep pushing each other into a failure
    // instead of an endless loop.
    for (int round = 0; round < 10; ++round)
    {
        const auto a = p.a.getValue(), b = p.b.getValue();
        // ASSERT and FAIL leave only this function, not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE (pumpPosted (failAfterMs));
        // The first round never ends the loop, so at least two run: a notification may post
        // another one before either value has moved.
        if (round > 0 && a == p.a.getValue() && b == p.b.getValue())
            return;
    }
    FAIL() << "the linked sliders keep moving";
}

// Moves one slider as a user's change would spread, through the message queue, and returns when
// both are at rest. Reading the partner any earlier could give its old value.
void moveAndSettle (LinkedPanel& p, const Step& s)
{
    (s.slider == 'a' ? p.a : p.b).setValue (s.value, juce::sendNotificationAsync);
    settle (p);
}

// The user data folder lives as long as the test program: every test starts
// without the user's presets file.
struct NoUserPresets
{
    // deleteFile also succeeds when there is no file, so the first test needs no special case.
    NoUserPresets() { rkw::DataPaths::userPresetsFile().deleteFile(); }
};

struct EquipCompTest : ::testing::Test
{
    // Members are built in order of declaration, so the file is gone before the session below is
    // created. Swapping the two lines could let presets of an earlier test into this one.
    NoUserPresets clean;
    SimSession sim { false };
};
}

TEST_F (EquipCompTest, PanelSizeAndPaintComeFromTheBackground)
{
    EquipComp withPicture (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), rkw::test::kit::background);
    EXPECT_EQ (withPicture.getPanelWidth(), 600);
    EXPECT_EQ (withPicture.getPanelHeight(), 240);
    withPicture.setSize (withPicture.getPanelWidth(), withPicture.getPanelHeight());
    EXPECT_EQ (rkw::test::frameAt (rkw::test::render (withPicture)), 0);

    // A file that does not exist, no path at all, and a path that climbs out of the folder it
    // starts from: each must act like a panel without a background.
    for (auto* path : { "UA_1176/missing_bg.png", "", "../PANEL_KIT/panelkit_bg.png" })
    {
        EquipComp without (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), path);
        EXPECT_EQ (without.getPanelWidth(), 0) << path;
        EXPECT_EQ (without.getPanelHeight(), 0) << path;
        // The panel has no size of its own here, so it gets some area for the blank check.
        without.setSize (50, 50);
        EXPECT_TRUE (rkw::test::isBlank (rkw::test::render (without))) << path;
    }
}

// The order of the attributes matters as well as their values: name first, then id. There is one
// child for each of the 12 parameters, so index 11 is the last one.
TEST_F (EquipCompTest, WriteEquipStateGivesNameIdAndEveryParam)
{
    EquipComp panel (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), "");
    juce::XmlElement single ("Single");
    panel.writeEquipState (single);
    EXPECT_EQ (single.getAttributeName (0), "name");
    EXPECT_EQ (single.getStringAttribute ("name"), "UA_1176_2");
    EXPECT_EQ (single.getAttributeName (1), "id");
    EXPECT_EQ (single.getIntAttribute ("id"), 14);
    EXPECT_EQ (single.getNumChildElements(), 12);
    EXPECT_EQ (single.getChildElement (11)->getStringAttribute ("name"), "UA_1176_2: Meter Off");
}

TEST_F (EquipCompTest, UserPresetsSaveTwiceLoadTheFirstDeleteTheFirstAndRewriteTheFileAtomically)
{
    EquipComp panel (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), "");
    auto& input = *panel.getParams()[0];
    const auto file = sim.session().getPresetStore().userFile;

    // The two presets get different values under one name, so the value found after a load tells
    // which of them was taken. Saving adds a second "Warm" and does not replace the first.
    input.setValueNotifyingHost (0.25f);
    panel.saveUserPreset ("Warm");
    input.setValueNotifyingHost (0.75f);
    panel.saveUserPreset ("Warm");
    EXPECT_EQ (panel.getUserPresetNames(), juce::StringArray ({ "Warm", "Warm" }));

    // The input stands at 0.75 from the second save, so reading 0.25 shows that the load changed
    // it.
    panel.loadUserPreset ("Warm");
    EXPECT_FLOAT_EQ (input.getValue(), 0.25f) << "loading by name takes the older preset";

    panel.deleteUserPreset ("Warm");
    EXPECT_EQ (panel.getUserPresetNames(), juce::StringArray ({ "Warm" }));
    panel.loadUserPreset ("Warm");
    EXPECT_FLOAT_EQ (input.getValue(), 0.75f) << "deleting removed the first one only";

    // The file on disk is the document in memory, written whole.
    juce::MemoryBlock bytes;
    // Read as raw bytes, so the line ends are compared as they are on disk.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With the CR LF pairs taken out, a line feed that is left would be a bare one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    const auto reparsed = juce::parseXML (text);
    ASSERT_NE (reparsed, nullptr);
    EXPECT_EQ (rkw::PresetStore::getPresetNames (reparsed->getChildByName ("Equipment"), "UA_1176"),
               juce::StringArray ({ "Warm" }));
    // The comparison below is character by character, so the wrap length of 60 and the line ends
    // must match what the store uses when it writes.
    juce::XmlElement::TextFormat crlfAt60;
    crlfAt60.lineWrapLength = 60;
    crlfAt60.newLineChars = "\r\n";
    EXPECT_EQ (text, sim.session().getPresetStore().userDocument->toString (crlfAt60));
    for (auto& sibling : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (sibling.getFileName().contains ("tmp")) << "left behind: " << sibling.getFileName();

    // Deleting a name that is not there still rewrites the file.
    ASSERT_TRUE (file.deleteFile());
    // The file was removed just before, so if it exists afterwards this call has written it.
    panel.deleteUserPreset ("Nothing");
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (EquipCompTest, EmptyPresetNamesDoNothingAndUnknownNamesResendCurrentValues)
{
    EquipComp panel (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), "");
    const auto file = sim.session().getPresetStore().userFile;
    // With no file on disk, a call below that saves in spite of its empty name would show up as a
    // new file.
    file.deleteFile();
    auto& input = *panel.getParams()[0];
    input.setValueNotifyingHost (0.4f);

    const std::function<void()> emptyCalls[] = {
        [&] { panel.saveUserPreset (""); }, [&] { panel.deleteUserPreset (""); },
        [&] { panel.loadUserPreset (""); }, [&] { panel.loadFactoryPreset (""); },
    };
    for (auto& call : emptyCalls)
    {
        call();
        EXPECT_FALSE (file.existsAsFile());
        EXPECT_TRUE (panel.getUserPresetNames().isEmpty());
    }
    // A name found in neither list must leave the input at 0.4.
    panel.loadFactoryPreset ("No such preset");
    panel.loadUserPreset ("No such preset");
    EXPECT_FLOAT_EQ (input.getValue(), 0.4f);
}

TEST_F (EquipCompTest, FactoryPresetsLoadFromTheSharedDocument)
{
    auto& store = sim.session().getPresetStore();
    {
        // The factory document is shared, so it is edited under the store's lock. The inner block
        // releases the lock before the panel is built.
        const juce::ScopedLock sl (store.getLock());
        auto* preset = rkw::PresetStore::getEquipElement (store.factoryEquipment, "UA_1176")->createNewChildElement ("Preset");
        preset->setAttribute ("name", "Factory A");
        auto* p = preset->createNewChildElement ("PARAM");
        // The id is the parameter's index and the value is normalised: id 1 with 0.9 is read back
        // below from getParams()[1].
        p->setAttribute ("id", 1);
        p->setAttribute ("value", 0.9);
    }
    EquipComp panel (sim.session(), makeUnit (14, "UA_1176_2", "UA_1176"), "");
    EXPECT_EQ (panel.getFactoryPresetNames(), juce::StringArray ({ "Factory A" }));
    panel.loadFactoryPreset ("Factory A");
    EXPECT_FLOAT_EQ (panel.getParams()[1]->getValue(), 0.9f);
}

TEST_F (EquipCompTest, SliderLinksFollowTheLinkMode)
{
    // Absolute copies a to b on entry, 3 and 7 becoming 3 and 3, and then keeps them equal.
    // Relative keeps the distance of 4: a to 5 takes b to 9, and b to 6 takes a to 2. In the last
    // case b ends at 8, so a to 5 asks for 9, b stops at 8 and a is pulled back to 4, which keeps
    // the distance.
    const struct
    {
        const char* name;
        int mode;
        double bMaximum;
        double startA, startB;
        double afterEnterA, afterEnterB;
        std::vector<Step> steps;
    } cases[] = {
        { "none", EquipComp::linkNone, 10, 3, 7, 3, 7, { { 'a', 5, 5, 7 }, { 'b', 2, 5, 2 } } },
        { "absolute", EquipComp::linkAbsolute, 10, 3, 7, 3, 3, { { 'a', 5, 5, 5 }, { 'b', 2, 2, 2 } } },
        { "relative", EquipComp::linkRelative, 10, 3, 7, 3, 7, { { 'a', 5, 5, 9 }, { 'b', 6, 2, 6 } } },
        { "relative, pulled back at the end", EquipComp::linkRelative, 8, 3, 7, 3, 7, { { 'a', 5, 4, 8 } } },
    };
    for (auto& c : cases)
    {
        LinkedPanel panel (sim.session(), c.bMaximum);
        // Both start values are set silently, so no link reacts before the pair is complete and
        // the mode is chosen.
        panel.a.setValue (c.startA, juce::dontSendNotification);
        panel.b.setValue (c.startB, juce::dontSendNotification);
        panel.setLinkMode (c.mode);
        settle (panel);
        EXPECT_EQ (panel.getLinkMode(), c.mode);
        EXPECT_EQ (panel.a.getValue(), c.afterEnterA) << c.name;
        EXPECT_EQ (panel.b.getValue(), c.afterEnterB) << c.name;
        for (auto& s : c.steps)
        {
            moveAndSettle (panel, s);
            EXPECT_EQ (panel.a.getValue(), s.expectA) << c.name << ", moving " << s.slider << " to " << s.value;
            EXPECT_EQ (panel.b.getValue(), s.expectB) << c.name << ", moving " << s.slider << " to " << s.value;
        }
    }
}

TEST_F (EquipCompTest, ButtonLinksFollowTheLinkMode)
{
    // Left starts on and right off. Entering absolute turns right on, and switching left off takes
    // right with it. Entering relative leaves the two opposite, so switching left off turns right
    // on.
    const struct
    {
        const char* name;
        int mode;
        bool afterEnterRight;
        bool rightAfterLeftClick;   // left goes off
    } cases[] = {
        { "none", EquipComp::linkNone, false, false },
        { "absolute", EquipComp::linkAbsolute, true, false },
        { "relative keeps them opposite", EquipComp::linkRelative, false, true },
    };
    for (auto& c : cases)
    {
        LinkedPanel panel (sim.session(), 10);
        panel.left.setToggleState (true, juce::dontSendNotification);
        panel.setLinkMode (c.mode);
        EXPECT_EQ (panel.right.getToggleState(), c.afterEnterRight) << c.name;
        // Buttons notify their listeners within this call, so no settle is needed as it is for the
        // sliders.
        panel.left.setToggleState (false, juce::sendNotification);
        EXPECT_EQ (panel.right.getToggleState(), c.rightAfterLeftClick) << c.name;
    }
}

TEST_F (EquipCompTest, RadioGroupsGetFixedDistinctNonZeroIds)
{
    struct Panel : EquipComp
    {
        explicit Panel (rkw::Session& s) : EquipComp (s, makeUnit (14, "UA_1176_2", "UA_1176"), "")
        {
            for (auto* b : { &r1, &r2, &m1, &m2 })
            {
                b->setClickingTogglesState (true);
                // JUCE applies a radio group among the children of one parent, so the buttons must
                // be added before they are grouped.
                addAndMakeVisible (*b);
            }
            // Both buttons of the first group are on before they are grouped, a state a radio
            // group cannot keep. Grouping has to switch one off, and the list order decides which.
            r1.setToggleState (true, juce::dontSendNotification);
            r2.setToggleState (true, juce::dontSendNotification);
            m1.setToggleState (true, juce::dontSendNotification);
            assignRadioGroup ({ &r1, &r2 }, 0);
            assignRadioGroup ({ &m1, &m2 }, 1);
        }
        juce::ToggleButton r1, r2, m1, m2;
    };
    // Two panels of the same class show that the ids are derived from the group number and not
    // from a running counter.
    Panel one (sim.session()), two (sim.session());
    EXPECT_NE (one.r1.getRadioGroupId(), 0);
    EXPECT_NE (one.m1.getRadioGroupId(), 0);
    EXPECT_NE (one.r1.getRadioGroupId(), one.m1.getRadioGroupId());
    EXPECT_EQ (one.r1.getRadioGroupId(), two.r1.getRadioGroupId()) << "the same on every build";
    EXPECT_FALSE (one.r1.getToggleState()) << "the later button of a group wins";
    EXPECT_TRUE (one.r2.getToggleState());
    EXPECT_TRUE (one.m1.getToggleState()) << "groups do not touch each other";

    // Group numbers below 0 and at or above maxGroups must still give a positive id, because JUCE
    // takes 0 as "not in a group".
    for (int n : { -5, 0, 1, RadioGroupIds::maxGroups - 1, RadioGroupIds::maxGroups, 1 << 30 })
        EXPECT_GT (RadioGroupIds::forGroup (n), 0) << n;
}

TEST (EquipCompOnSim, PresetLoadReachesTheRackAsOneControlsMessage)
{
    SimSession sim;
    ASSERT_NE (sim.unit(), nullptr);
    EquipComp panel (sim.session(), sim.unit(), "");
    panel.getParams()[1]->setValueNotifyingHost (0.6f);
    panel.saveUserPreset ("Six");
    panel.getParams()[1]->setValueNotifyingHost (0.1f);
    // The edits above must be sent and received before the records are cleared, or a late one
    // would be counted as part of the preset load.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.hasPendingChanges(); }, failAfterMs));
    ASSERT_TRUE (sim.flush());
    sim.sim().clearRecords();

    panel.loadUserPreset ("Six");
    // No batch is left to tick, and a flush shows anything else the load queued.
    ASSERT_TRUE (pumpUntil (
        [&] { return ! sim.received (ClientAudio::msg_base::CONTROLS).empty() && ! panel.hasPendingChanges(); },
        failAfterMs));
    // Runs the batch timer by hand: a batch still waiting would go out now and make the count
    // below two instead of one.
    panel.timerCallback (ControlMgr::batchTimerId);
    ASSERT_TRUE (sim.flush());
    const auto controls = sim.received (ClientAudio::msg_base::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    // The load sends all 22 controls in one message, not just the one that changed. The stored 0.6
    // is normalised and reaches the rack as 6.0.
    EXPECT_EQ (controls[0]->controls().controls_size(), 22);
    EXPECT_EQ (controls[0]->controls().controls (1).value(), 6.0f);
    EXPECT_TRUE (sim.received (ClientAudio::msg_base::SET_CONTROL).empty());
}
