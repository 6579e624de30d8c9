/*
 * Fills the simulator with a fixed set of units and offers the operations the chain tests are
 * built on. The constructor passes the unit list to the simulated session, tests then lay out the
 * live rack, and the links the simulator recorded are read back per position.
 */
#include "ChainRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace rkw::test
{
void ChainRig::addUnits (rkw::sim::Scenario& scenario)
{
    struct Row
    {
        int id;
        const char* model;
        const char* instance;
        const char* longName;
        const char* category;
        int channels;
    };
    // The first two rows share a model and differ in instance name and number, which gives tests a
    // pair of equal units to link. The mono row is the one with a single channel.
    const Row rows[] = {
        { ua1176, "UA_1176", "UA_1176_2", "FET Limiting Amplifier (#2)", "Compressor", 2 },
        { ua1176b, "UA_1176", "UA_1176_1", "FET Limiting Amplifier (#1)", "Compressor", 2 },
        { noPanel, "LG_AR1", "LG_AR1_1", "Tube Leveling Amplifier", "Compressor", 2 },
        { mono, "ANT_GAL", "ANT_GAL_1", "64-Channel Converter", "Converter", 1 },
        { steppedUnit, "SSL_GCOMP", "SSL_GCOMP_1", "Console Bus Compressor", "Compressor", 2 },
        { offsetDetents, "SM_C2", "SM_C2_1", "Stereo Tube Compressor", "Compressor", 2 },
        { chainUnit, "ANT_ORION", "ANT_ORION_1", "Mastering Chain", "chain", 2 },
    };
    for (const auto& r : rows)
    {
        rkw::sim::Scenario::Unit unit;
        unit.equipId = r.id;
        unit.model = r.model;
        unit.shortName = r.instance;
        unit.longName = r.longName;
        unit.category = r.category;
        unit.manufacturer = "Rack Unit Maker";
        unit.converter = "Rack Converter A";
        unit.numChannels = r.channels;
        unit.numIndicators = 1;
        // What the pictures show under the first unit.
        if (r.id == ua1176)
        {
            // The strip shows 3030 as 3030 / 60 = 50.50 minutes, and 15000 fills a third of a
            // preview bar that is full at 45000.
            unit.status.timeBank = 3030;
            unit.status.preview = 15000;
        }
        scenario.units.push_back (unit);
    }
}

ChainRig::ChainRig() : sim (true, addUnits)
{
    // Expectations, not assertions, because googletest's fatal assertions return from the function
    // and cannot be used in a constructor.
    EXPECT_EQ (session().getConnectionState(), 2) << "the simulator did not grant the session";
    EXPECT_NE (sim.unit (ua1176), nullptr);
}

// Replaces the children of the live tree in place. A position fetched earlier refers to a detached
// node afterwards, so fetch it again.
void ChainRig::setRack (const std::vector<std::pair<int, int>>& positions)
{
    auto r = rack();
    r.removeAllChildren (nullptr);
    for (auto [left, right] : positions)
        r.appendChild (session().createRackPosition (left, right), nullptr);
    r.appendChild (session().createRackPosition (rkw::Equip::noEquipment, rkw::Equip::noEquipment), nullptr);
}

std::vector<rkw::sim::RecordedMessage> ChainRig::audioLinks (int positionIndex)
{
    std::vector<rkw::sim::RecordedMessage> out;
    for (auto& m : sim.sim().recordedMessages (ClientAudio::msg_base::SET_AUDIO_LINK))
        if (m.envelope->set_audio_link().position() == positionIndex)
            out.push_back (m);
    return out;
}

// Each round queues a marker behind what is waiting and pumps until it runs. Messages posted
// meanwhile land behind that marker and are left to the next round.
void pumpGenerations (int generations)
{
    for (int i = 0; i < generations; ++i)
    {
        // Shared, so that a marker running after the 5 second limit still writes to a living flag.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; }, 5000);
    }
}
}
