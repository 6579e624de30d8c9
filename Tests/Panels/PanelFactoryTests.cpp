/*
 * Checks how equipment panels are built from a model code and how they behave once built.
 * PanelFactory looks the code up among its installed rows and makes an EquipComp, or gives null
 * where there is no panel; the tests then read the panel's sheet, link lists, meters and described
 * widgets. One fixture builds panels for units made up on the spot, the other opens a UA_1176 on a
 * simulated session and watches the messages that arrive at the far end. Installed rows outlive a
 * single test, so a test that replaces one has to put the real rows back.
 */
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "Indicator.h"
#include "SliderCustom.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelTestSupport.h"
#include "ParameterIndexOutOfRange.h"
#include "RepaintLog.h"
#include "SimSession.h"
#include "UA_1176.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int ua1176Unit = 14;

// Handed to SimSession's constructor, so that the unit is part of the scenario by the time SetUp
// asks for it by its id.
void addUa1176 (rkw::sim::Scenario& scenario)
{
    rkw::sim::Scenario::Unit unit;
    unit.equipId = ua1176Unit;
    unit.model = "UA_1176";
    unit.shortName = "UA_1176_2";
    unit.longName = "FET Limiting Amplifier";
    unit.numIndicators = 1;
    scenario.units.push_back (unit);
}

// Builds panels from hand-made units. The rows are installed once for the suite because the
// factory holds them in static state, while each test gets a session of its own.
struct FactoryTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }

    // Declared ahead of the session, so the shared data is in place when the session is
    // constructed and is released only after it.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { false };

    // The model code picks the panel class, the instance name the parameters. The result is null
    // where the factory has no panel, so callers check it before use.
    std::unique_ptr<EquipComp> panelFor (const char* code, const char* instance)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (3);
        info.set_model (code);
        info.set_short_name (instance);
        info.set_num_indicators (1);
        return PanelFactory::create (sim.session(), std::make_shared<rkw::Equip> (info, false));
    }
};

// Runs one UA_1176 panel against the simulator. Its controls are numbered as in the sheet: 0 to 3
// are the knobs, 4 to 7 the ratio buttons and 8 to 11 the meter-mode buttons, with the meter after
// them at 12.
struct Ua1176OnSim : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }

    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addUa1176 };
    // Declared last and so destroyed first, while the session it was built on still exists.
    std::unique_ptr<EquipComp> panel;

    // A fatal failure here keeps the test body from running, which is why the tests and sheet()
    // use the panel without a null check.
    void SetUp() override
    {
        ASSERT_NE (sim.unit (ua1176Unit), nullptr) << "the simulator did not grant the unit";
        panel = PanelFactory::create (sim.session(), sim.unit (ua1176Unit));
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
    }

    const PanelSheet& sheet() const { return *panel->getSheet(); }

    // Building a panel re-announces every control's value, which goes out as
    // a batch of its own. Returns the number of SET_CONTROLs on the wire once
    // that batch has arrived: a sentinel queued behind it has come through.
    size_t settleWire()
    {
        // The panel has to hand over its pending changes before the sentinel is sent; queued
        // earlier, the sentinel would run ahead of them.
        EXPECT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, 3000));
        sim.session().sendControl (ua1176Unit, sentinelIndex, 0.0);
        EXPECT_TRUE (pumpUntil ([&] { return ! sentinels().empty(); }, 3000));
        return sim.received (Id::SET_CONTROL).size();
    }

    // The argument is a position in the list of received SET_CONTROLs, usually a count from
    // settleWire, so earlier messages are left out. Repeats stay in, in order of arrival. The unit
    // id is checked on the sentinel too, before it is dropped.
    std::vector<int> indexesSince (size_t first)
    {
        std::vector<int> out;
        const auto all = sim.received (Id::SET_CONTROL);
        for (size_t i = first; i < all.size(); ++i)
        {
            EXPECT_EQ (all[i]->set_control().equip_id(), ua1176Unit);
            if (all[i]->set_control().control_index() != sentinelIndex)
                out.push_back (all[i]->set_control().control_index());
        }
        return out;
    }

    std::vector<int> sentinels()
    {
        std::vector<int> out;
        for (auto& m : sim.received (Id::SET_CONTROL))
            if (m->set_control().control_index() == sentinelIndex)
                out.push_back (1);
        return out;
    }

    // Lies outside the panel's indexes 0 to 11, so filtering it out cannot hide a real control.
    static constexpr int sentinelIndex = 999;
};
}

TEST_F (FactoryTest, CodesAreMatchedExactlyAndOnlyInstalledClassesArePanels)
{
    struct Case
    {
        const char* code;
        const char* instance;
        const char* builtClass;   // nullptr: no panel
    };
    const Case cases[] = {
        { "UA_1176", "UA_1176_2", "UA_1176" },
        { "ua_1176", "UA_1176_2", nullptr },       // case matters
        { "UA_1176 ", "UA_1176_2", nullptr },
        { "NOT_A_UNIT", "NOT_A_UNIT_1", nullptr },
        { "", "", nullptr },
        { "LG_AR1", "LG_AR1_1", nullptr },         // no parameter group: never a panel
        { "CH_KOMP", "CH_KOMP_1", nullptr },
        { "ANT_GAL", "ANT_GAL_7", "ANT_GAL" },     // background only, whatever the instance
        { "DOL_A361", "DOL_A361_1", "DOL_A361" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        std::unique_ptr<EquipComp> panel;
        // An unknown code is an ordinary outcome that gives null, not an exception.
        EXPECT_NO_THROW (panel = panelFor (c.code, c.instance));
        if (c.builtClass == nullptr)
        {
            EXPECT_EQ (panel, nullptr);
            continue;
        }
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (PanelInspector::classNameOf (*panel), c.builtClass);
        EXPECT_FALSE (panel->hasOwnPresets());
    }
    EXPECT_EQ (PanelFactory::create (sim.session(), nullptr), nullptr);
    // This counts the codes the factory accepts, not the panels it can build: LG_AR1 is among them
    // and still has no panel.
    EXPECT_EQ (PanelFactory::modelCodes().size(), 95u);
}

TEST_F (FactoryTest, TheUnitsWithoutControlsShowTheirPlateAndNothingElse)
{
    const char* codes[] = { "LYNX_LOOP", "ANT_LOOP", "ANT_ORION", "ANT_GAL", "EU_LOOP",
                            "FR_LOOP", "MY_ADDA", "WAVES_L2", "PAC_MICRO", "DOL_A361" };
    for (auto* code : codes)
    {
        SCOPED_TRACE (code);
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid for the whole call, and the protobuf setter inside panelFor copies the text.
        auto panel = panelFor (code, (juce::String (code) + "_1").toRawUTF8());
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (panel->getBackgroundPath().startsWith (juce::String (code) + "/"));
        EXPECT_TRUE (panel->getBackground().isValid()) << panel->getBackgroundPath();
        EXPECT_EQ (panel->getPanelWidth(), panel->getBackground().getWidth());
        EXPECT_EQ (panel->getNumChildComponents(), 0);
        EXPECT_TRUE (panel->getLinkSliders().empty());
        EXPECT_TRUE (panel->getLinkButtons().empty());
        EXPECT_TRUE (panel->getParams().empty());
        // There is no meter to feed here; the call only has to return normally.
        panel->updateMeters();
    }
    EXPECT_EQ (panelFor ("ANT_GAL", "ANT_GAL_1")->getBackgroundPath(), "ANT_GAL/galaxy64_bg.jpg");
    // Two units share one picture, each from its own folder.
    EXPECT_EQ (panelFor ("ANT_LOOP", "ANT_LOOP_1")->getBackgroundPath(), "ANT_LOOP/orion32hd_10mx_bg.jpg");
    EXPECT_EQ (panelFor ("ANT_ORION", "ANT_ORION_1")->getBackgroundPath(), "ANT_ORION/orion32hd_10mx_bg.jpg");
}

TEST_F (FactoryTest, InstallingARowForACodeOutsideTheListIsRefused)
{
    // The maker is a working one, so the code alone is the reason for the refusal. The check after
    // the throw shows that no row was left behind.
    const PanelFactory::Row bad[] = { { "UA_1177", &PanelFactory::make<UA_1176> } };
    EXPECT_THROW (PanelFactory::install (std::begin (bad), std::end (bad)), std::logic_error);
    EXPECT_FALSE (PanelFactory::hasClassFor ("UA_1177"));
}

TEST_F (FactoryTest, AShortParameterListFailsAtItsFirstMissingIndexAndLeavesNothingListening)
{
    ClientAudio::equip_info info;
    info.set_equip_id (3);
    info.set_model ("UA_1176");
    info.set_short_name ("UA_1176_1");
    auto unit = std::make_shared<rkw::Equip> (info, false);

    const auto& full = sim.session().instanceParams ("UA_1176_1");
    ASSERT_EQ (full.size(), 12u);
    // The panel takes its parameters in index order, so the first one missing equals the length: a
    // list of 4 covers the knobs 0 to 3 and fails at 4, the first button. A list of 11 fails only
    // at the very last control.
    for (size_t length : { 0u, 4u, 11u })
    {
        SCOPED_TRACE (length);
        // Copies the list's pointers, not the parameters. Moving the entries of the full list
        // further down therefore reaches the same objects the discarded knobs were bound to.
        const rkw::AudioParameter::ParameterList shortList (full.begin(), full.begin() + (long) length);
        try
        {
            // When the constructor throws, the panel's own destructor does not run; the widgets
            // built so far are destroyed by unwinding alone, and that has to detach them from
            // their parameters.
            UA_1176 panel (sim.session(), unit, shortList);
            FAIL() << "a list of " << length << " built a panel";
        }
        catch (const ParameterIndexOutOfRange& e)
        {
            EXPECT_EQ (e.index, (int) length);
        }
    }
    // The knobs that were built and destroyed again must have let go of their
    // parameters: moving them now reaches no destroyed widget (ASan watches).
    for (size_t i = 0; i < 12; ++i)
        full[i]->setValueNotifyingHost (0.25f);
    // Work that a parameter change has posted to the message loop gets its turn here, while the
    // test can still notice a stale listener.
    EXPECT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
}

namespace
{
// A panel whose own code is at fault: a bad index into a list of its own.
std::unique_ptr<EquipComp> faultyPanel (const PanelArgs&)
{
    const std::vector<int> order { 1, 2, 3 };
    // Index 7 in a list of three throws std::out_of_range, so the return below is not reached.
    static_cast<void> (order.at (7));
    return nullptr;
}

// Fails the way a real panel does when its list is too short. For LG_AR1 the list is empty, which
// gives the "7 beyond a parameter list of 0" in the expected log line.
std::unique_ptr<EquipComp> panelShortOfParameters (const PanelArgs& args)
{
    throw ParameterIndexOutOfRange (7, args.params.size());
}
}

// Only a parameter list too short for the panel means "no panel"; any other
// error of a panel's construction reaches the caller, so a test sees it.
TEST_F (FactoryTest, OnlyAMissingParameterMeansNoPanelAndOtherFaultsSurface)
{
    // LG_AR1 suits this test because its code is accepted by install but has no panel of its own.
    const PanelFactory::Row faulty[] = { { "LG_AR1", &faultyPanel } };
    PanelFactory::install (std::begin (faulty), std::end (faulty));
    EXPECT_THROW (panelFor ("LG_AR1", "LG_AR1_1"), std::out_of_range);

    // Installing a row for a code that already has one replaces it, so the same panelFor call now
    // meets the second maker.
    const PanelFactory::Row shortOfParameters[] = { { "LG_AR1", &panelShortOfParameters } };
    PanelFactory::install (std::begin (shortOfParameters), std::end (shortOfParameters));
    {
        // Lives only for this one build, so the count of 1 covers no log line from elsewhere in
        // the test.
        rkw::test::LogLines log;
        EXPECT_EQ (panelFor ("LG_AR1", "LG_AR1_1"), nullptr);
        EXPECT_EQ (log.countContaining (" ERROR, panel factory, no panel for LG_AR1: control index 7 beyond a parameter list of 0"), 1);
    }
    EquipmentPanels::install();   // the real rows again, for the tests after this one
    EXPECT_EQ (panelFor ("LG_AR1", "LG_AR1_1"), nullptr);
}

namespace
{
// The widgets a panel and its pages paint, as the panel tool lists them.
std::vector<std::pair<juce::Component*, juce::String>> paintedWidgets (EquipComp& panel)
{
    // An empty name marks a direct child of the panel, any other name the tab whose page holds the
    // widget. The search goes one page deep, and the tabbed component itself is in the list as
    // well.
    std::vector<std::pair<juce::Component*, juce::String>> out;
    for (auto* c : panel.getChildren())
    {
        out.emplace_back (c, juce::String());
        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (c))
            for (int t = 0; t < tabs->getNumTabs(); ++t)
                if (auto* page = tabs->getTabContentComponent (t))
                    for (auto* pc : page->getChildren())
                        out.emplace_back (pc, tabs->getTabNames()[t]);
    }
    return out;
}
}

// Every film-strip widget of every panel is listed with the strip it paints
// and its frame count, whether the panel made it from its sheet, by hand (the
// reverbs) or on a page (the limiter), and a bound one with its control index.
TEST_F (FactoryTest, ThePanelToolNamesEachWidgetsStripAndFrameCount)
{
    int strips = 0;
    for (auto* code : PanelFactory::modelCodes())
    {
        SCOPED_TRACE (code);
        auto unit = PanelInspector::makeUnit (code);
        auto panel = PanelFactory::create (sim.session(), unit);
        if (panel == nullptr)
            continue;
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
        const auto description = PanelInspector::describe (code, *panel);
        // The pointer leads into the array held by the description, so the description has to stay
        // in scope for as long as the entries are read.
        const auto* children = description["children"].getArray();
        ASSERT_NE (children, nullptr);
        const auto& params = sim.session().instanceParams (unit->getInstanceName());
        for (const auto& [c, page] : paintedWidgets (*panel))
        {
            juce::String path;
            // -1 stands for a widget without a control. For a knob, the index is the position in
            // the instance's parameter list of the parameter with the knob's ID.
            int frames = 0, index = -1;
            if (auto* knob = dynamic_cast<SliderCustom*> (c))
            {
                path = knob->getPicturePath(), frames = knob->getNumFrames();
                for (size_t i = 0; i < params.size(); ++i)
                    if (params[i]->getParameterID() == knob->getParamID())
                        index = (int) i;
            }
            else if (auto* meter = dynamic_cast<Indicator*> (c))
                path = meter->getPicturePath(), frames = meter->getNumFrames();
            else
                continue;
            ASSERT_TRUE (path.isNotEmpty()) << PanelInspector::classNameOf (*c);
            // The z value counts within one parent only, so a widget on a page and one on the
            // panel can share it. Page name, position and class are compared along with it.
            int found = 0;
            for (const auto& entry : *children)
                // Widgets may share a place (a pedal's two halves): the place among the parent's children tells them apart.
                if ((int) entry["z"] == c->getParentComponent()->getIndexOfChildComponent (c)
                    && entry.getProperty ("page", juce::String()).toString() == page && (int) entry["x"] == c->getX()
                    && (int) entry["y"] == c->getY() && entry["class"].toString() == PanelInspector::classNameOf (*c))
                {
                    ++found;
                    EXPECT_EQ (entry["image"].toString(), path);
                    EXPECT_EQ ((int) entry["frames"], frames) << path;
                    if (index >= 0)
                        EXPECT_EQ ((int) entry["index"], index) << path;
                }
            EXPECT_GE (found, 1) << PanelInspector::classNameOf (*c) << " at " << c->getBounds().toString();
            ++strips;
        }
    }
    // Codes without a panel are skipped above; this floor keeps the test from passing when hardly
    // any widget was compared.
    EXPECT_GT (strips, 500);

    // The reverb knobs in particular, which no sheet lists.
    auto bric = PanelFactory::create (sim.session(), PanelInspector::makeUnit ("BRIC_M7"));
    ASSERT_NE (bric, nullptr);
    int bricKnobs = 0;
    const auto bricDescription = PanelInspector::describe ("BRIC_M7", *bric);
    // Counts the entries that have the knob strip, its 90 frames and an index from 1 to 17
    // inclusive, which makes room for 17 knobs.
    for (const auto& entry : *bricDescription["children"].getArray())
        if (entry["image"].toString() == "BRIC_M7/bricasti_knob_meter_90f.png" && (int) entry["frames"] == 90
            && (int) entry["index"] >= 1 && (int) entry["index"] <= 17)
            ++bricKnobs;
    EXPECT_EQ (bricKnobs, 17);
}

// The tool builds a code's first instance in the parameter table, or the
// instance a name gives.
TEST_F (FactoryTest, ThePanelToolBuildsTheFirstInstanceOrTheNamedOne)
{
    // A trailing number does not settle whether a name is a code or an instance: UA_1176 ends in
    // digits and is a code, while UA_1176_2 is that code's second instance.
    PanelInspector inspector;
    auto first = inspector.build ("UA_1176");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getEquip()->getInstanceName(), "UA_1176_1");
    auto second = inspector.build ("UA_1176_2");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getEquip()->getInstanceName(), "UA_1176_2");
    // The first instance is the first one the table has, not the one numbered 1, so the bare code
    // and the full name lead to the same unit here.
    for (const auto* name : { "RND_542", "RND_542_2" })
    {
        SCOPED_TRACE (name);
        auto only = inspector.build (name);
        ASSERT_NE (only, nullptr) << "the table has only its second instance";
        EXPECT_EQ (only->getEquip()->getInstanceName(), "RND_542_2");
    }
    // A named instance is not replaced by another one of the same code, even though RND_542_2
    // could be built.
    EXPECT_EQ (inspector.build ("RND_542_1"), nullptr) << "an instance the table lacks has no parameters";
    EXPECT_NE (inspector.build ("UA_2_1176"), nullptr) << "a code with digits after an underscore is a code";
    EXPECT_EQ (inspector.build ("UA_1176_x"), nullptr);
}

// The meters are fed on every tick of the editor's 30 ms meter timer: a
// panel whose readings stay as they are comes to rest and then asks for no
// repaint, whatever its meters (the limiter's fall back slowly first).
TEST_F (FactoryTest, EveryPanelsMeterUpdateWithSteadyReadingsComesToRestAndThenRepaintsNothing)
{
    // At 30 ms a tick, 1000 updates stand for 30 seconds of falling back before a panel counts as
    // restless.
    constexpr int readings = 16, mostUpdatesToRest = 1000;
    for (auto* code : PanelFactory::modelCodes())
    {
        for (const double reading : { 0.0, 0.6 })
        {
            SCOPED_TRACE (juce::String (code) + " reading " + juce::String (reading));
            ClientAudio::equip_info info;
            info.set_equip_id (1);
            info.set_model (code);
            info.set_short_name (juce::String (code).toStdString() + "_1");
            info.set_long_name (code);
            info.set_num_indicators (readings);
            auto unit = std::make_shared<rkw::Equip> (info, false);
            for (int i = 0; i < readings; ++i)
                unit->setIndicatorValue (i, reading);
            auto panel = PanelFactory::create (sim.session(), unit);
            if (panel == nullptr)
                continue;
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
            // JUCE ignores repaint requests on a hidden component, so without this the log would
            // stay empty and the test would prove nothing.
            panel->setVisible (true);
            auto& log = rkw::test::RepaintLog::attachTo (*panel);
            int updates = 0;
            // Repeats until one update leaves the log empty. The counter rises only after an
            // update that did repaint, so a panel at rest from the start ends with 0, and one that
            // never settles ends with exactly 1000 and fails the check below.
            do
            {
                log.clear();
                panel->updateMeters();
            } while (! log.areas.isEmpty() && ++updates < mostUpdatesToRest);
            EXPECT_LT (updates, mostUpdatesToRest) << "still repainting: " << log.describe();
            // The log is not cleared between these three updates, so a repaint in any one of them
            // shows up.
            for (int again = 0; again < 3; ++again)
                panel->updateMeters();
            EXPECT_TRUE (log.areas.isEmpty()) << log.describe();
        }
    }
}

TEST_F (FactoryTest, TheMeterShowsTheSaturatedReading)
{
    auto panel = panelFor ("UA_1176", "UA_1176_1");
    ASSERT_NE (panel, nullptr);
    // The sheet holds the twelve controls at 0 to 11, and the meter follows them.
    auto& meter = panel->getSheet()->get<Indicator> (12);
    EXPECT_EQ (meter.getCurrentFrame(), 0) << "no reading yet";

    struct Case
    {
        double reading;
        int frame;
    };
    // With 90 frames the last one is 89. Readings above 1 stop there and those below 0 stop at 0.
    // 1.0e300 is large but finite and gives 89, while infinity gives 0, the same as NaN. NaN comes
    // right after an 89, so its 0 cannot be a frame left over from the case before.
    const Case cases[] = { { 0.5, 45 }, { 1.7, 89 }, { -3.0, 0 }, { 1.0e300, 89 },
                           { std::numeric_limits<double>::quiet_NaN(), 0 },
                           { std::numeric_limits<double>::infinity(), 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        panel->getEquip()->setIndicatorValue (0, c.reading);
        // Setting the value on the unit does not move the meter here; the panel fetches the
        // reading in this call.
        panel->updateMeters();
        EXPECT_EQ (meter.getCurrentFrame(), c.frame);
    }
}

TEST_F (Ua1176OnSim, EveryControlSendsItsOwnIndexForItsOwnUnit)
{
    // Building the panel has already sent each control once. Only messages from this position on
    // can be the result of the moves below.
    const size_t before = settleWire();
    for (size_t i = 0; i < 4; ++i)
    {
        auto& knob = sheet().get<juce::Slider> (i);
        // Jumps to the end of the range where the knob is not, so the value really changes;
        // setting a value it already has would notify nobody.
        knob.setValue (knob.getValue() == knob.getMaximum() ? knob.getMinimum() : knob.getMaximum(),
                       juce::sendNotificationSync);
    }
    // Each click lights an unlit button of its group; the last of each group stays lit.
    for (size_t i = 4; i < 12; ++i)
        sheet().get<juce::Button> (i).triggerClick();

    std::set<int> indexes;
    // Messages arrive in their own time and may repeat, so the set is rebuilt on each pass until
    // it holds twelve different indexes.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto sent = indexesSince (before);
        indexes = std::set<int> (sent.begin(), sent.end());
        return indexes.size() == 12;
    }, 5000)) << "indexes seen: " << indexes.size();
    // Twelve different integers with a lowest of 0 and a highest of 11 can only be 0 to 11, each
    // of them present.
    EXPECT_EQ (*indexes.begin(), 0);
    EXPECT_EQ (*indexes.rbegin(), 11);

    EXPECT_TRUE (sheet().get<juce::Button> (7).getToggleState());
    EXPECT_TRUE (sheet().get<juce::Button> (11).getToggleState());
    for (size_t i : { 4u, 5u, 6u, 8u, 9u, 10u })
        EXPECT_FALSE (sheet().get<juce::Button> (i).getToggleState()) << i;
}

TEST_F (Ua1176OnSim, ARatioClickSwitchesItsGroupOnlyAndBothParametersTravel)
{
    auto& ratio20 = sheet().get<juce::Button> (4);
    auto& ratio8 = sheet().get<juce::Button> (6);
    auto& meterGr = sheet().get<juce::Button> (8);
    // Brings both groups to a known state first: 4 lit among the ratios and 8 lit among the meter
    // modes. The position taken afterwards leaves these clicks out of the count.
    ratio20.triggerClick();
    meterGr.triggerClick();
    // A click reaches its button through the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return ratio20.getToggleState() && meterGr.getToggleState(); }, 3000));
    const size_t before = settleWire();

    ratio8.triggerClick();
    std::set<int> changed;
    // One click changes two parameters, 6 going on and 4 going off, and each is sent under its own
    // index.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto sent = indexesSince (before);
        changed = std::set<int> (sent.begin(), sent.end());
        return changed.count (4) == 1 && changed.count (6) == 1;
    }, 3000));
    EXPECT_TRUE (ratio8.getToggleState());
    EXPECT_FALSE (ratio20.getToggleState());
    EXPECT_TRUE (meterGr.getToggleState()) << "the meter-mode group is a group of its own";
    // A sentinel behind the batch proves nothing else of it is still coming.
    const size_t afterBatch = settleWire();
    const auto sent = indexesSince (before);
    // Comparing sets lets a control appear more than once but rejects any other index, such as 8
    // from the neighbouring group.
    EXPECT_EQ (std::set<int> (sent.begin(), sent.end()), (std::set<int> { 4, 6 }));
    EXPECT_GE (afterBatch, before);
}

TEST_F (Ua1176OnSim, LoadStateSendsOneControlsMessageOfTwelveEntries)
{
    // Even with a null state the panel sends its controls, and all twelve values travel together
    // in a single CONTROLS message.
    panel->loadState (nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! sim.received (Id::CONTROLS).empty(); }, 3000));
    const auto controls = sim.received (Id::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0]->controls().equip_id(), ua1176Unit);
    EXPECT_EQ (controls[0]->controls().controls_size(), 12);
}

TEST_F (Ua1176OnSim, LinkListsPairControlByControl)
{
    const auto sliders = panel->getLinkSliders();
    const auto buttons = panel->getLinkButtons();
    ASSERT_EQ (sliders.size(), 4u);
    ASSERT_EQ (buttons.size(), 8u);
    // Compares addresses: each list holds the sheet's own widgets in sheet order. Buttons start
    // after the four knobs, so button 7 of the list is component 11.
    for (size_t i = 0; i < sliders.size(); ++i)
        EXPECT_EQ (sliders[i], &sheet().component (i));
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (buttons[i], &sheet().component (4 + i));
}

TEST_F (Ua1176OnSim, WidgetsTakeTheirPictureSizesAtTheirPlaces)
{
    const auto description = PanelInspector::describe ("UA_1176", *panel);
    const auto* children = description["children"].getArray();
    ASSERT_NE (children, nullptr);
    // Four knobs, eight buttons and the meter.
    ASSERT_EQ (children->size(), 13);
    const auto& knob = (*children)[0];
    EXPECT_EQ ((int) knob["width"], 100) << "a knob is one frame of its strip";
    EXPECT_EQ ((int) (*children)[4]["height"], 24) << "a button is half its two-state picture";
    EXPECT_EQ ((int) (*children)[6]["y"], 89);
    EXPECT_EQ ((int) (*children)[10]["y"], 88) << "the meter-mode column steps 88, not 89";
    // The meter is not bound to a control, hence -1 in place of an index.
    EXPECT_EQ ((int) (*children)[12]["index"], -1);
    EXPECT_EQ ((int) (*children)[12]["frames"], 90);
    for (int z = 0; z < children->size(); ++z)
        EXPECT_EQ ((int) (*children)[z]["z"], z) << "added in creation order";

    rkw::test::savePicture (PanelInspector::render (*panel), "ua1176");
}
