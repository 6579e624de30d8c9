// Every control of the equipment panels reaches the rack simulator under its
// own index with its own value, and a loaded state travels as one message.
#include "ControlValue.h"
#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <map>

using rkw::test::failAfterMs;
using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int unitId = 21;
constexpr int sentinelIndex = 999;

struct PanelOnSim
{
    explicit PanelOnSim (const char* code)
        : sim (true, [code] (rkw::sim::Scenario& scenario) {
              rkw::sim::Scenario::Unit unit;
              unit.equipId = unitId;
              unit.model = code;
              unit.shortName = std::string (code) + "_1";
              unit.longName = code;
              unit.numIndicators = 8;
              scenario.units.push_back (unit);
          })
    {
        if (sim.unit (unitId) != nullptr)
            panel = PanelFactory::create (sim.session(), sim.unit (unitId));
        if (panel != nullptr)
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
    }

    // Waits for whatever the panel has queued to arrive, behind a sentinel;
    // returns how many SET_CONTROLs the simulator holds by then.
    size_t settle()
    {
        EXPECT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, failAfterMs));
        const size_t sentinels = countSentinels();
        sim.session().sendControl (unitId, sentinelIndex, 0.0);
        EXPECT_TRUE (pumpUntil ([&] { return countSentinels() > sentinels; }, failAfterMs));
        return sim.received (Id::SET_CONTROL).size();
    }

    size_t countSentinels()
    {
        size_t n = 0;
        for (auto& m : sim.received (Id::SET_CONTROL))
            n += m->set_control().control_index() == sentinelIndex ? 1 : 0;
        return n;
    }

    // The last value sent for each control index since the first'th SET_CONTROL.
    std::map<int, float> sentSince (size_t first)
    {
        std::map<int, float> sent;
        const auto all = sim.received (Id::SET_CONTROL);
        for (size_t i = first; i < all.size(); ++i)
        {
            const auto& m = all[i]->set_control();
            EXPECT_EQ (m.equip_id(), unitId);
            if (m.control_index() != sentinelIndex)
                sent[m.control_index()] = m.value();
        }
        return sent;
    }

    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim;
    std::unique_ptr<EquipComp> panel;
};

struct PanelWireTest : ::testing::TestWithParam<const char*>
{
    static void SetUpTestSuite() { EquipmentPanels::install(); }
};

// Moves a control to another value: a knob to the other end of its range, a switch to its other state.
void move (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->setValue (slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum(),
                          juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
    else
        ADD_FAILURE() << "no way to move a " << typeid (control).name();
}
}

TEST_P (PanelWireTest, EveryBoundControlSendsItsIndexAndValueAndALoadedStateIsOneMessage)
{
    PanelOnSim rig (GetParam());
    ASSERT_NE (rig.sim.unit (unitId), nullptr) << "the simulator did not grant the unit";
    ASSERT_NE (rig.panel, nullptr);
    const auto& sheet = *rig.panel->getSheet();
    const auto& params = rig.panel->getParams();
    const size_t before = rig.settle();

    std::map<int, float> expected;
    for (size_t i = 0; i < params.size(); ++i)
    {
        const int widget = sheet.widgetForControl ((int) i);
        if (widget < 0)
            continue;   // a parameter the unit does not use
        move (sheet.component ((size_t) widget));
        expected[(int) i] = (float) ControlValue::current (*params[i]);
    }
    ASSERT_FALSE (expected.empty());
    std::map<int, float> sent;
    ASSERT_TRUE (pumpUntil ([&] {
        sent = rig.sentSince (before);
        return sent.size() >= expected.size();
    }, failAfterMs)) << sent.size() << " of " << expected.size() << " indexes arrived";
    rig.settle();
    EXPECT_EQ (rig.sentSince (before), expected);

    // A loaded state goes out as one CONTROLS message of the whole list, and no SET_CONTROL.
    const size_t beforeLoad = rig.settle();
    rig.panel->loadState (nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.sim.received (Id::CONTROLS).empty(); }, failAfterMs));
    rig.settle();
    const auto controls = rig.sim.received (Id::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0]->controls().equip_id(), unitId);
    EXPECT_EQ (controls[0]->controls().controls_size(), (int) params.size());
    EXPECT_TRUE (rig.sentSince (beforeLoad).empty());
}

INSTANTIATE_TEST_SUITE_P (EquipmentPanelsA, PanelWireTest,
                          ::testing::Values ("API_5500", "BB_HG2", "EL_DIST", "MA_VAMU", "MA_MAPA", "PU_EQP1A",
                                             "WA_EQPWA", "SSL_GCOMP", "SM_C2", "DBX_165A", "SSL_4000", "UA_LA2A",
                                             "LTL_SB"),
                          [] (const auto& info) { return std::string (info.param); });
