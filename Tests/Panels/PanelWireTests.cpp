#include "ControlValue.h"
#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <map>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int firstUnitId = 100;
constexpr int sentinelIndex = 999;

// Every model whose panel is installed and whose instance 1 has controls,
// with the equipment id it gets in the rack.
std::vector<std::pair<juce::String, int>> unitsWithPanels (rkw::Session& session)
{
    std::vector<std::pair<juce::String, int>> units;
    int id = firstUnitId;
    for (auto* code : PanelFactory::modelCodes())
        if (PanelFactory::hasClassFor (code) && ! session.instanceParams (juce::String (code) + "_1").empty())
            units.push_back ({ code, id++ });
    return units;
}

// A rack that holds one unit of every such model.
struct EveryPanelOnSim : ::testing::Test
{
    static void SetUpTestSuite() { EquipmentPanels::install(); }

    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    std::vector<std::pair<juce::String, int>> units;
    std::unique_ptr<SimSession> sim;

    void SetUp() override
    {
        {
            SimSession probe (false);
            units = unitsWithPanels (probe.session());
        }
        ASSERT_FALSE (units.empty());
        sim = std::make_unique<SimSession> (true, [this] (rkw::sim::Scenario& scenario) {
            for (const auto& [code, id] : units)
            {
                rkw::sim::Scenario::Unit unit;
                unit.equipId = id;
                unit.model = code.toStdString();
                unit.shortName = (code + "_1").toStdString();
                unit.longName = code.toStdString();
                unit.numIndicators = 4;
                scenario.units.push_back (unit);
            }
        });
        ASSERT_NE (sim->unit (units.back().second), nullptr) << "the simulator did not grant the rack";
    }

    // What the panel's unit received since `from`, as index -> last value,
    // once a sentinel queued behind everything has come through.
    std::map<int, float> receivedSince (size_t from, int equipId)
    {
        sim->session().sendControl (equipId, sentinelIndex, 0.0);
        std::map<int, float> values;
        EXPECT_TRUE (pumpUntil ([&] {
            values.clear();
            bool sentinel = false;
            const auto all = sim->received (Id::SET_CONTROL);
            for (size_t i = from; i < all.size(); ++i)
            {
                const auto& m = all[i]->set_control();
                if (m.equip_id() != equipId)
                    continue;
                if (m.control_index() == sentinelIndex)
                    sentinel = true;
                else
                    values[m.control_index()] = m.value();
            }
            return sentinel;
        }, rkw::test::failAfterMs));
        return values;
    }
};

// A value of the widget's range that differs from its present one.
void moveWidget (juce::Component& widget)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&widget))
        slider->setValue (slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum(),
                          juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*> (&widget))
        button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&widget))
        box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? box->getNumItems() - 1 : 0,
                                   juce::sendNotificationSync);
}
}

// Every control a panel binds reaches its unit as SET_CONTROL with its own
// index and the value its parameter now holds; a state load goes out as one
// CONTROLS with every value and no SET_CONTROL.
TEST_F (EveryPanelOnSim, EachControlSendsItsIndexAndValueAndAStateLoadSendsOneControls)
{
    for (const auto& [code, equipId] : units)
    {
        SCOPED_TRACE (code);
        auto panel = PanelFactory::create (sim->session(), sim->unit (equipId));
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
        const auto* sheet = panel->getSheet();
        if (sheet == nullptr)
            continue;   // the reverbs speak MIDI; their own tests pin their bytes

        // Building re-announces every value in a batch of its own; once a
        // sentinel behind it has come through, all of it has.
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, rkw::test::failAfterMs));
        receivedSince (sim->received (Id::SET_CONTROL).size(), equipId);
        const size_t before = sim->received (Id::SET_CONTROL).size();

        std::map<int, bool> moved;
        for (size_t w = 0; w < sheet->size(); ++w)
        {
            const auto& widget = sheet->widget (w);
            if (widget.row.control < 0 || widget.row.kind == PanelSheetRow::indicator)
                continue;
            moveWidget (*widget.component);
            moved[widget.row.control] = true;
        }
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, rkw::test::failAfterMs));
        const auto sent = receivedSince (before, equipId);

        const auto& params = panel->getParams();
        for (const auto& [index, unused] : moved)
        {
            SCOPED_TRACE (index);
            const auto it = sent.find (index);
            ASSERT_NE (it, sent.end()) << "no SET_CONTROL for control " << index;
            EXPECT_FLOAT_EQ (it->second, (float) ControlValue::current (*params[(size_t) index]));
        }
        // Radio groups may move partners; nothing outside the unit's list goes out.
        for (const auto& [index, value] : sent)
            EXPECT_LT ((size_t) index, params.size());

        const size_t controlsBefore = sim->received (Id::CONTROLS).size();
        const size_t setBefore = sim->received (Id::SET_CONTROL).size();
        panel->loadState (nullptr);
        if (juce::String (code) == "TELE_M15")
        {
            // The tape transport follows the machine, never a stored state: nothing goes out.
            ASSERT_TRUE (sim->flush());
            EXPECT_EQ (sim->received (Id::CONTROLS).size(), controlsBefore);
            EXPECT_TRUE (receivedSince (setBefore, equipId).empty());
            continue;
        }
        ASSERT_TRUE (pumpUntil ([&] { return sim->received (Id::CONTROLS).size() > controlsBefore; },
                                rkw::test::failAfterMs));
        const auto afterLoad = receivedSince (setBefore, equipId);
        EXPECT_TRUE (afterLoad.empty()) << "a state load sent SET_CONTROL";
        const auto controls = sim->received (Id::CONTROLS);
        ASSERT_EQ (controls.size(), controlsBefore + 1);
        EXPECT_EQ (controls.back()->controls().equip_id(), equipId);
        EXPECT_EQ ((size_t) controls.back()->controls().controls_size(), params.size());
    }
}
