#include "EquipTabRig.h"

#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "NumberText.h"
#include "OverlayDialog.h"
#include "PresetStore.h"
#include "RackModel.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

namespace rkw::test
{
namespace
{
using Msg = ClientAudio::msg_base;

// One control of one unit as the simulator holds it.
struct Control
{
    int equipId = 0;
    int index = -1;
    float value = 0.0f;
    float normalised = 0.0f;   // the parameter's value once it took the turn (a stepped control snaps)
};

// Moves one of a unit's parameters as a knob would and waits until its
// SET_CONTROL has reached the simulator: that message names the control and
// the value the server was given. An instance's parameters are in control
// order, so the parameter's position is its control's index, and the server
// is given the parameter's value in its own range. Only that message is the
// turn's: a rack change before pushes every control of a new unit over the
// next ticks, and one of those, for this very control, may arrive later.
Control turn (SimSession& sim, int equipId, int parameter, float normalised)
{
    Control c;
    c.equipId = equipId;
    auto unit = sim.session().getEquip (equipId);
    if (unit == nullptr)
    {
        ADD_FAILURE() << "unit " << equipId << " is not listed";
        return c;
    }
    const auto& params = sim.session().instanceParams (unit->getInstanceName());
    if ((int) params.size() <= parameter)
    {
        ADD_FAILURE() << "unit " << equipId << " has " << params.size() << " controls";
        return c;
    }
    const auto before = sim.received (Msg::SET_CONTROL).size();
    params[(size_t) parameter]->setValueNotifyingHost (normalised);
    c.normalised = params[(size_t) parameter]->getValue();
    const float sent = params[(size_t) parameter]->convertFrom0to1 (c.normalised);
    const bool arrived = pumpUntil ([&] {
        const auto all = sim.received (Msg::SET_CONTROL);
        for (auto i = before; i < all.size(); ++i)
            if (all[i]->set_control().equip_id() == equipId && all[i]->set_control().control_index() == parameter
                && std::abs (all[i]->set_control().value() - sent) <= 1.0e-6f * std::max (1.0f, std::abs (sent)))
            {
                c.index = all[i]->set_control().control_index();
                c.value = all[i]->set_control().value();
                return true;
            }
        return false;
    }, failAfterMs);
    EXPECT_TRUE (arrived) << "no SET_CONTROL for unit " << equipId << ", control " << parameter << " with " << sent;
    return c;
}

// How many CONTROLS messages each unit received, and the value of one control
// in the newest one of a unit.
std::map<int, int> controlsCounts (SimSession& sim)
{
    std::map<int, int> counts;
    for (auto& m : sim.received (Msg::CONTROLS))
        ++counts[m->controls().equip_id()];
    return counts;
}

float newestControlsValue (SimSession& sim, const Control& c)
{
    const auto all = sim.received (Msg::CONTROLS);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->controls().equip_id() == c.equipId)
            for (auto& control : (*it)->controls().controls())
                if (control.control_index() == c.index)
                    return control.value();
    return -1000.0f;
}

// Whether the simulator comes to hold a control's value. It records a message
// before its own thread applies it, so a test that has seen the message waits
// for the value.
::testing::AssertionResult simulatorHolds (SimSession& sim, const Control& c)
{
    if (pumpUntil ([&] { return sim.sim().unitControl (c.equipId, c.index) == c.value; }, failAfterMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the simulator holds " << sim.sim().unitControl (c.equipId, c.index)
                                         << " for unit " << c.equipId << ", not " << c.value;
}

juce::String configureRows (SimSession& sim)
{
    const auto all = sim.received (Msg::CONFIGURE);
    if (all.empty())
        return "<none>";
    juce::StringArray parts;
    for (auto& row : all.back()->configure().rows())
        parts.add (row.right() == row.left() || row.right() == 200 ? juce::String (row.left())
                                                                   : juce::String (row.left()) + "/" + juce::String (row.right()));
    return parts.joinIntoString (",");
}

struct Heard : juce::ActionListener
{
    explicit Heard (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~Heard() override { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { messages.add (m); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& s : messages)
            n += s == m ? 1 : 0;
        return n;
    }
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};
}

TEST (ChainValues, AnEditPushesOnlyTheNewUnitsAndAPresetLoadGivesEachSlotItsOwnValues)
{
    EquipTabRig rig;
    auto& sim = rig.sim;

    // A chain edit pushes the current values of the unit it adds, once, and
    // nothing for the units already in the rack.
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::steppedUnit, rig.tab->appendIndex());
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (controlsCounts (sim), (std::map<int, int> { { ChainRig::steppedUnit, 1 } }));
    sim.sim().clearRecords();
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::ua1176, 0);
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (controlsCounts (sim), (std::map<int, int> { { ChainRig::ua1176, 1 } }));
    EXPECT_EQ (rig.rackText(), "14,18,T");

    // A dual-mono pair of two units and a single unit, each with its own
    // value, stored as a user preset.
    rig.setRack ("14/20,18,T");
    const auto left = turn (sim, ChainRig::ua1176, 1, 0.6f);
    const auto right = turn (sim, ChainRig::offsetDetents, 1, 0.3f);
    const auto single = turn (sim, ChainRig::steppedUnit, 1, 0.8f);
    auto& presets = rig.session().getPresetStore();
    ASSERT_NE (presets.userRackPresets, nullptr);
    presets.userRackPresets->deleteAllChildElements();
    auto* stored = presets.userRackPresets->createNewChildElement ("Preset");
    stored->setAttribute ("name", "Pair and one");
    rig.tab->writeChainState (*stored);

    // The knobs move on, and the chain is rebuilt in the other order.
    turn (sim, ChainRig::ua1176, 1, 0.1f);
    turn (sim, ChainRig::offsetDetents, 1, 0.9f);
    turn (sim, ChainRig::steppedUnit, 1, 0.2f);
    rig.setRack ("18,14/20,T");
    ASSERT_TRUE (rig.flush());
    sim.sim().clearRecords();

    juce::PopupMenu menu;
    rig.tab->fillChainPresetMenu (menu);
    rig.tab->handleMenuResult (EquipTab::userPresetBase + 1, 0);
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (rig.rackText(), "14/20,18,T");
    EXPECT_EQ (configureRows (sim), "14/20,18");
    // One CONTROLS message for each unit, the pair's two sides each with the
    // value of its own side, and the simulator now holds them.
    EXPECT_EQ (controlsCounts (sim),
               (std::map<int, int> { { ChainRig::ua1176, 1 }, { ChainRig::offsetDetents, 1 }, { ChainRig::steppedUnit, 1 } }));
    for (const auto& c : { left, right, single })
    {
        SCOPED_TRACE (c.equipId);
        EXPECT_EQ (newestControlsValue (sim, c), c.value);
        EXPECT_TRUE (simulatorHolds (sim, c));
    }
    EXPECT_NE (left.value, right.value);
}

TEST (ChainSurvival, TheChainComesBackAfterALostLinkAndAfterARestart)
{
    juce::MemoryBlock savedState;
    Control first, second;
    {
        EquipTabRig rig;
        auto& sim = rig.sim;
        rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::ua1176, rig.tab->appendIndex());
        rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::steppedUnit, rig.tab->appendIndex());
        first = turn (sim, ChainRig::ua1176, 1, 0.7f);
        second = turn (sim, ChainRig::steppedUnit, 1, 0.35f);
        rig.rack().getChild (0).setProperty (RackModel::gainLeft, 4.5, nullptr);
        ASSERT_EQ (configureRows (sim), "14,18");

        // The simulator drops the link: the tab empties its row, and nothing
        // that saves the chain while the rack is empty stores that emptiness.
        sim.sim().closeConnection();
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0 && rig.rack().getNumChildren() == 0; },
                                failAfterMs));
        rig.tab->saveRackState();
        ASSERT_NE (rig.session().getEditorState().getChildByName ("RackA"), nullptr);
        EXPECT_EQ (rig.session().getEditorState().getChildByName ("RackA")->getNumChildElements(), 5)
            << "two units and three \"Audio\" rows";

        // The server forgot the values meanwhile.
        sim.sim().setUnitControl (ChainRig::ua1176, first.index, 0.0f);
        sim.sim().setUnitControl (ChainRig::steppedUnit, second.index, 0.0f);
        sim.sim().clearRecords();

        ASSERT_TRUE (sim.connect());
        ASSERT_TRUE (pumpUntil ([&] { return configureRows (sim) == "14,18" && rig.tab->getNumSlots() == 2; }, failAfterMs));
        ASSERT_TRUE (rig.flush());
        EXPECT_EQ (rig.rackText(), "14,18,T");
        EXPECT_EQ ((double) rig.rack().getChild (0)[RackModel::gainLeft], 4.5);
        for (const auto& c : { first, second })
        {
            SCOPED_TRACE (c.equipId);
            EXPECT_EQ (newestControlsValue (sim, c), c.value);
            EXPECT_TRUE (simulatorHolds (sim, c));
        }

        // The program quits: the host (or the standalone program) keeps the
        // processor's state.
        sim.plugin().getStateInformation (savedState);
    }

    // The program starts again with that state, its editor opens before the
    // server answers, and it connects to a server that knows nothing yet.
    ScopedSharedData pack { packSharedData() };
    SimSession again (false, EquipTabRig::script);
    again.plugin().setStateInformation (savedState.getData(), (int) savedState.getSize());
    EquipTab tab (again.session());
    EXPECT_EQ (tab.getNumSlots(), 0);
    ASSERT_TRUE (again.connect());
    ASSERT_TRUE (pumpUntil ([&] { return configureRows (again) == "14,18" && tab.getNumSlots() == 2; }, failAfterMs));
    ASSERT_TRUE (again.flush());
    EXPECT_EQ ((double) again.session().getLiveRack().getChild (0)[RackModel::gainLeft], 4.5);
    for (const auto& c : { first, second })
    {
        SCOPED_TRACE (c.equipId);
        EXPECT_EQ (newestControlsValue (again, c), c.value);
        EXPECT_TRUE (simulatorHolds (again, c));
    }
}

namespace
{
// The value a saved chain gives one control of a unit: its "PARAM" entry by
// position inside the unit's "Single".
std::optional<double> savedControl (const juce::XmlElement& chain, const juce::String& instance, int index)
{
    for (auto* single : chain.getChildWithTagNameIterator ("Single"))
        if (single->getStringAttribute ("name") == instance)
            for (auto* param : single->getChildWithTagNameIterator ("PARAM"))
                if (param->getIntAttribute ("id", -1) == index)
                    return NumberText::parse (param->getStringAttribute ("value"));
    return std::nullopt;
}

struct HostCall
{
    juce::MemoryBlock saved;
    double ms = 0;
};

// A host's save or restore on a thread of its own, while the message thread
// (this one) waits for it as a host's UI thread does.
template <typename Call>
double onHostThreadWhileTheMessageThreadWaits (Call call)
{
    double ms = 0;
    std::thread host ([&] {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        call();
        ms = juce::Time::getMillisecondCounterHiRes() - start;
    });
    host.join();
    return ms;
}

// Far less than the two seconds a wait for the message thread would give up
// after; far more than a save takes on a loaded machine under a sanitizer.
constexpr double hostCallLimitMs = 1000.0;
}

// With the editor open, a host saves and restores on a thread of its own
// while its UI thread, our message thread, waits for the call. Neither waits
// for the message thread; the save holds the live rack and the latest chain,
// the knob just turned included; a save right after a restore holds what was
// restored.
TEST (ChainSurvival, AHostThreadSavesAndRestoresWhileTheEditorIsOpenAndTheMessageThreadWaits)
{
    EquipTabRig rig;
    auto& sim = rig.sim;
    auto& plugin = sim.plugin();
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::ua1176, rig.tab->appendIndex());
    ASSERT_TRUE (rig.flush());
    juce::MemoryBlock oneUnit;
    plugin.getStateInformation (oneUnit);
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::steppedUnit, rig.tab->appendIndex());
    turn (sim, ChainRig::steppedUnit, 1, 0.35f);
    // Turned last, after every change of the rack.
    const auto turned = turn (sim, ChainRig::ua1176, 1, 0.7f);
    ASSERT_TRUE (rig.flush());
    ASSERT_EQ (rig.rackText(), "14,18,T");

    juce::MemoryBlock saved;
    const double saveMs = onHostThreadWhileTheMessageThreadWaits ([&] { plugin.getStateInformation (saved); });
    EXPECT_LT (saveMs, hostCallLimitMs);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("rack"), nullptr);
    EXPECT_EQ (xml->getChildByName ("rack")->getNumChildElements(), 3);
    auto* chains = xml->getChildByName ("chains");
    ASSERT_NE (chains, nullptr);
    auto* chainA = chains->getChildByName ("RackA");
    ASSERT_NE (chainA, nullptr);
    EXPECT_EQ (chainA->getNumChildElements(), 5) << "two units and three \"Audio\" rows";
    const auto instance = rig.session().getEquip (ChainRig::ua1176)->getInstanceName();
    const auto value = savedControl (*chainA, instance, 1);
    ASSERT_TRUE (value.has_value()) << chainA->toString();
    EXPECT_EQ (*value, (double) turned.normalised);

    // A restore of the chain with one unit: the parameters at once, and a
    // save after it holds that chain and the emptied rack.
    juce::MemoryBlock afterRestore;
    const double restoreMs = onHostThreadWhileTheMessageThreadWaits ([&] {
        plugin.setStateInformation (oneUnit.getData(), (int) oneUnit.getSize());
        plugin.getStateInformation (afterRestore);
    });
    EXPECT_LT (restoreMs, 2 * hostCallLimitMs);
    const auto& params = rig.session().instanceParams (instance);
    EXPECT_NE (params[1]->getValue(), turned.normalised) << "the restore did not reach the parameter";
    auto restored = juce::AudioProcessor::getXmlFromBinary (afterRestore.getData(), (int) afterRestore.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getChildByName ("rack")->getNumChildElements(), 0);
    EXPECT_EQ (restored->getChildByName ("chains")->getChildByName ("RackA")->getNumChildElements(), 3)
        << "one unit and two \"Audio\" rows";

    // The restore's tree part follows on the message thread.
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_EQ (rig.session().getEditorState().getChildByName ("RackA")->getNumChildElements(), 3);
}

TEST (IdleRule, RemovesOnlyItsUnitsAndTheOthersKeepTheirSettings)
{
    // Unit 14 costs nothing, 15 costs credits, 18 is reserved by the user:
    // the rule for units that cost nothing takes only 14.
    SessionOptions options;
    options.idleRemovalMs = 1500;
    EquipTabRig rig (
        [] (rkw::sim::Scenario& s) {
            for (auto& unit : s.units)
            {
                if (unit.equipId == ChainRig::ua1176b)
                    unit.status.minutesPerCredit = 6.0;
                if (unit.equipId == ChainRig::steppedUnit)
                {
                    unit.status.minutesPerCredit = 6.0;
                    unit.status.state = 4;
                }
            }
        },
        options);
    auto& sim = rig.sim;
    ASSERT_TRUE (pumpUntil ([&] {
        auto paid = rig.session().getEquip (ChainRig::ua1176b);
        return paid != nullptr && paid->minutesPerCredit.load() > 0.0f;
    }, failAfterMs));
    Heard heard (rig.session());

    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::ua1176, rig.tab->appendIndex());
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::ua1176b, rig.tab->appendIndex());
    rig.tab->handleMenuResult (EquipTab::unitBase + ChainRig::steppedUnit, rig.tab->appendIndex());
    const auto paid = turn (sim, ChainRig::ua1176b, 1, 0.65f);
    const auto reserved = turn (sim, ChainRig::steppedUnit, 1, 0.15f);
    rig.rack().getChild (1).setProperty (RackModel::mix, 0.4, nullptr);
    const int alertsBefore = (int) openOverlayDialogs().size();

    ASSERT_TRUE (pumpUntil ([&] { return heard.count (Session::receivedConfigMessage) > 0; }, failAfterMs));
    // The tab takes the rack in once no further notice has come for a while.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.tab->isReceivedRackPending() && rig.tab->getNumSlots() == 2; }, failAfterMs));
    ASSERT_TRUE (pumpUntil ([&] { return configureRows (sim) == "15,18"; }, failAfterMs)) << configureRows (sim).toStdString();
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (rig.rackText(), "15,18,T");
    EXPECT_EQ (rig.tab->getNumSlots(), 2);
    EXPECT_EQ ((double) rig.rack().getChild (0)[RackModel::mix], 0.4);
    for (const auto& c : { paid, reserved })
    {
        SCOPED_TRACE (c.equipId);
        EXPECT_TRUE (simulatorHolds (sim, c));
        const auto& params = rig.session().instanceParams (rig.session().getEquip (c.equipId)->getInstanceName());
        EXPECT_EQ (params[1]->getValue(), c.normalised);
    }
    // The user is told.
    ASSERT_EQ ((int) openOverlayDialogs().size(), alertsBefore + 1);
    EXPECT_EQ (openOverlayDialogs().back()->getMessageLabel().getText(),
               "Equipment was removed due to reservation conflict or idle period.");
    openOverlayDialogs().back()->dismiss();
    pumpGenerations (2);
}
}
