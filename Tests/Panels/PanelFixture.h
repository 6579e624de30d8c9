#pragma once

#include "EquipmentPanels.h"
#include "Indicator.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "ParameterIndexOutOfRange.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <vector>

namespace rkw::test
{
// The ground most panel tests stand on: the generated pictures, an unconnected
// session, and panels built through the factory for a unit of a model (as its
// instance 1) that reports the given readings.
struct PanelFixture : ::testing::Test
{
    static void SetUpTestSuite() { EquipmentPanels::install(); }

    ScopedSharedData pack { packSharedData() };
    SimSession sim { false };

    static std::shared_ptr<rkw::Equip> unitWith (const char* code, const std::vector<double>& readings)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (5);
        info.set_model (code);
        info.set_short_name ((juce::String (code) + "_1").toStdString());
        info.set_num_indicators ((int) readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < readings.size(); ++i)
            unit->setIndicatorValue ((int) i, readings[i]);
        return unit;
    }

    // Laid out at its own size and visible, so that hit tests work.
    std::unique_ptr<EquipComp> build (const char* code, const std::vector<double>& readings = {})
    {
        auto panel = PanelFactory::create (sim.session(), unitWith (code, readings));
        if (panel != nullptr)
        {
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
            panel->setVisible (true);
        }
        return panel;
    }

    static juce::Button& button (const EquipComp& panel, int control)
    {
        const auto& sheet = *panel.getSheet();
        return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control));
    }

    static juce::Slider& slider (const EquipComp& panel, int control)
    {
        const auto& sheet = *panel.getSheet();
        return sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control));
    }

    // The frames of every indicator, in sheet order.
    static std::vector<int> indicatorFrames (const EquipComp& panel)
    {
        std::vector<int> frames;
        const auto& sheet = *panel.getSheet();
        for (size_t w = 0; w < sheet.size(); ++w)
            if (auto* meter = dynamic_cast<Indicator*> (sheet.widget (w).component.get()))
                frames.push_back (meter->getCurrentFrame());
        return frames;
    }

    // Moves control `left` (a slider to its other end, or a button's toggle)
    // and checks whether its link partner `right` follows.
    static void expectPartnerFollows (EquipComp& panel, bool isSlider, int left, int right, bool follows)
    {
        if (isSlider)
        {
            auto& moved = slider (panel, left);
            auto& partner = slider (panel, right);
            const double before = partner.getValue();
            const double target = moved.getValue() == moved.getMaximum() ? moved.getMinimum() : moved.getMaximum();
            moved.setValue (target, juce::sendNotificationSync);
            if (follows)
                EXPECT_TRUE (pumpUntil ([&] { return partner.getValue() == target; }, 3000));
            else
            {
                pumpPosted (failAfterMs);
                EXPECT_EQ (partner.getValue(), before);
            }
        }
        else
        {
            auto& moved = button (panel, left);
            auto& partner = button (panel, right);
            partner.setToggleState (moved.getToggleState(), juce::sendNotificationSync);
            const bool before = partner.getToggleState();
            moved.setToggleState (! moved.getToggleState(), juce::sendNotificationSync);
            if (follows)
                EXPECT_TRUE (pumpUntil ([&] { return partner.getToggleState() == ! before; }, 3000));
            else
            {
                pumpPosted (failAfterMs);
                EXPECT_EQ (partner.getToggleState(), before);
            }
        }
    }

    // A list one entry short of the last control the panel binds yields no
    // panel, is logged with the index it stopped at, and leaves nothing bound:
    // the whole list builds again. Parameters past that control (sent only by
    // number) need no entry.
    void expectAShortListFailsAtItsLastControl (const std::shared_ptr<rkw::Equip>& unit)
    {
        const auto& full = sim.session().instanceParams (unit->getInstanceName());
        ASSERT_FALSE (full.empty());
        int last = (int) full.size() - 1;
        {
            auto whole = PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr });
            ASSERT_NE (whole, nullptr);
            if (const auto* sheet = whole->getSheet())
            {
                last = -1;
                for (size_t w = 0; w < sheet->size(); ++w)
                    last = std::max (last, sheet->widget (w).row.control);
            }
        }
        ASSERT_GE (last, 0);
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.begin() + last);
        LogLines log;
        std::unique_ptr<EquipComp> panel;
        EXPECT_NO_THROW (panel = PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }));
        EXPECT_EQ (panel, nullptr);
        EXPECT_EQ (log.countContaining ("ERROR, panel factory, no panel for " + unit->getModel() + ": control index "
                                        + juce::String ((int) shorter.size()) + " "),
                   1);
        EXPECT_NE (PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr }), nullptr);
    }
};

// A rack unit per (model, instance) from firstId on, for the simulator's scenario.
inline void addUnitsTo (rkw::sim::Scenario& scenario, int firstId,
                        const std::vector<std::pair<std::string, std::string>>& modelAndInstance, int numIndicators)
{
    int id = firstId;
    for (const auto& [model, instance] : modelAndInstance)
    {
        rkw::sim::Scenario::Unit unit;
        unit.equipId = id++;
        unit.model = model;
        unit.shortName = instance;
        unit.longName = model;
        unit.numIndicators = numIndicators;
        scenario.units.push_back (unit);
    }
}

// On the wire, for the granted unit equipId: each bound control's change
// arrives as its own SET_CONTROL with its index and the parameter's value; a
// state load is one CONTROLS with every value (or nothing, for a panel whose
// load sends nothing) and no SET_CONTROL. everyParameterBound: each of the
// unit's parameters must have a control on the panel.
inline void expectControlsAndStateLoadOnTheWire (SimSession& sim, int equipId, bool everyParameterBound,
                                                 bool loadSends = true)
{
    using Id = ClientAudio::msg_base;
    auto unit = sim.unit (equipId);
    ASSERT_NE (unit, nullptr) << "not granted";
    auto panel = PanelFactory::create (sim.session(), unit);
    ASSERT_NE (panel, nullptr);
    const auto& params = panel->getParams();
    const auto& sheet = *panel->getSheet();
    const auto sentFor = [&] (int msgId) {
        std::vector<std::shared_ptr<const ClientAudio::msg_base>> out;
        for (auto& m : sim.received (msgId))
            if ((msgId == Id::SET_CONTROL ? m->set_control().equip_id() : m->controls().equip_id()) == equipId)
                out.push_back (m);
        return out;
    };
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, 3000));
    ASSERT_TRUE (sim.flush());
    const size_t before = sentFor (Id::SET_CONTROL).size();

    size_t bound = 0;
    for (size_t i = 0; i < params.size(); ++i)
    {
        // Controls without a face (sent only by number) are left out.
        const int widget = sheet.widgetForControl ((int) i);
        if (widget < 0)
            continue;
        ++bound;
        auto& w = sheet.component ((size_t) widget);
        if (auto* s = dynamic_cast<juce::Slider*> (&w))
            s->setValue (s->getValue() == s->getMaximum() ? s->getMinimum() : s->getMaximum(), juce::sendNotificationSync);
        else if (auto* b = dynamic_cast<juce::Button*> (&w))
            b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
    }
    if (everyParameterBound)
    {
        EXPECT_EQ (bound, params.size());
    }
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, 3000));
    ASSERT_TRUE (sim.flush());
    const auto sent = sentFor (Id::SET_CONTROL);
    std::map<int, float> last;
    for (size_t m = before; m < sent.size(); ++m)
        last[sent[m]->set_control().control_index()] = sent[m]->set_control().value();
    ASSERT_EQ (last.size(), bound);
    for (auto [index, value] : last)
    {
        auto* p = params.at ((size_t) index);
        EXPECT_NEAR (value, p->convertFrom0to1 (p->getValue()), 1e-3) << "control " << index;
    }

    const size_t setControls = sent.size();
    const size_t loads = sentFor (Id::CONTROLS).size();
    panel->loadState (nullptr);
    panel->timerCallback (0);
    ASSERT_TRUE (sim.flush());
    EXPECT_EQ (sentFor (Id::SET_CONTROL).size(), setControls);
    if (! loadSends)
    {
        EXPECT_EQ (sentFor (Id::CONTROLS).size(), loads);
        return;
    }
    EXPECT_EQ (sentFor (Id::CONTROLS).size(), loads + 1);
    ASSERT_EQ (sentFor (Id::CONTROLS).back()->controls().controls_size(), (int) params.size());
}
}
