#pragma once

#include "EquipmentPanels.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "ParameterIndexOutOfRange.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <algorithm>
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
}
