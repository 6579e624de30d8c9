/*
 * Translates between the rack's value tree, the table of known units and the server's messages.
 * New positions come from createRackPosition, which applyReceivedConfigure uses to rebuild a whole
 * rack; fillConfigure and fillAudioLink go the other way and read the tree into messages. Most
 * walks rely on numRealPositions to stop before the terminator, and on find to turn an id into a
 * unit or null, so both define what counts as part of the rack.
 */
#include "RackModel.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace rkw
{
// Racks restored from XML are matched by these strings, so after a rename the values saved under
// the old name are no longer found.
const juce::Identifier RackModel::rackType { "rack" };
const juce::Identifier RackModel::positionType { "position" };
const juce::Identifier RackModel::left { "left" };
const juce::Identifier RackModel::right { "right" };
const juce::Identifier RackModel::link { "link" };
const juce::Identifier RackModel::midSide { "mid_side" };
const juce::Identifier RackModel::gainLeft { "gain_left" };
const juce::Identifier RackModel::gainRight { "gain_right" };
const juce::Identifier RackModel::gainLink { "gain_link" };
const juce::Identifier RackModel::mix { "mix" };
const juce::Identifier RackModel::in { "in" };
const juce::Identifier RackModel::bypass { "bypass" };
const juce::Identifier RackModel::analog { "analog" };
const juce::Identifier RackModel::initialized { "initialized" };

namespace
{
struct PositionDefault
{
    const juce::Identifier& property;
    juce::var value;
};

// The defaults every new position gets after "left", "right" and "link",
// in the order they are set.
const std::vector<PositionDefault>& positionDefaults()
{
    // Built on the first call. The entries only refer to the identifiers above, which live as long
    // as the program.
    static const std::vector<PositionDefault> table {
        { RackModel::midSide,     1 },
        { RackModel::gainLeft,    0 },
        { RackModel::gainRight,   0 },
        { RackModel::gainLink,    true },
        { RackModel::mix,         1 },
        { RackModel::in,          true },
        { RackModel::bypass,      false },
        { RackModel::analog,      false },
        { RackModel::initialized, false },
    };
    return table;
}

// A missing property, or a tree that is not valid, reads as 0. For "left" and "right" that is an
// ordinary unit id, not the empty side 200.
int intOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return static_cast<int> (tree.getProperty (property));
}

bool boolOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return static_cast<bool> (tree.getProperty (property));
}

float floatOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return static_cast<float> (tree.getProperty (property));
}

bool isChainUnit (const std::shared_ptr<Equip>& unit)
{
    return unit != nullptr && unit->category == "chain";
}

// 0 minutes per credit gives rate 0 and falls under freeUnits; 30 minutes gives 2 credits per hour
// and falls under the paid rule unless the unit is reserved.
bool removedByRule (const Equip& unit, RackModel::IdleRule rule)
{
    const float rate = RackModel::hourlyRate (unit);
    if (rule == RackModel::IdleRule::freeUnits)
        return rate == 0.0f;
    return rate > 0.0f && unit.state.load() != ClientAudio::equip_status::RESERVED;
}
}

std::shared_ptr<Equip> RackModel::find (const EquipMap& equipment, int equipId)
{
    if (equipId < 0 || equipId == noEquipment)
        return nullptr;
    auto it = equipment.find (equipId);
    return it != equipment.end() ? it->second : nullptr;
}

float RackModel::hourlyRate (const Equip& unit)
{
    const float minutesPerCredit = unit.minutesPerCredit.load();
    return minutesPerCredit == 0.0f ? 0.0f : 60.0f / minutesPerCredit;
}

juce::ValueTree RackModel::createRackPosition (int leftId, int rightId, const EquipMap& equipment)
{
    juce::ValueTree position (positionType);
    position.setProperty (left, leftId, nullptr);
    position.setProperty (right, rightId, nullptr);

    const auto unit = find (equipment, leftId);
    // With unit 7 of link type 1, (7, 7) gets link 1, while (7, 200) gets 2, as does (7, 7) when 7
    // is not in the map.
    const bool unlinked = leftId != noEquipment && rightId == leftId && unit != nullptr && unit->linkType == 1;
    position.setProperty (link, unlinked ? 1 : 2, nullptr);

    for (const auto& entry : positionDefaults())
        position.setProperty (entry.property, entry.value, nullptr);
    return position;
}

int RackModel::numRealPositions (const juce::ValueTree& rack)
{
    // Three children give 2. An empty rack would give -1 without the max, and a lone child counts
    // as 0 even if it is a real position.
    return std::max (0, rack.getNumChildren() - 1);
}

bool RackModel::isTerminator (const juce::ValueTree& position)
{
    return intOf (position, left) == noEquipment && intOf (position, right) == noEquipment;
}

void RackModel::fillConfigure (const juce::ValueTree& rack, ClientAudio::msg_configure& configure)
{
    // Rows are appended below, so any left in a reused message would be sent again.
    configure.clear_rows();
    for (int i = 0; i < numRealPositions (rack); ++i)
    {
        const auto position = rack.getChild (i);
        auto* row = configure.add_rows();
        row->set_left (intOf (position, left));
        row->set_right (intOf (position, right));
        row->set_analog (boolOf (position, analog));
    }
}

int RackModel::rackProcessingDelayMs (const juce::ValueTree& rack, const EquipMap& equipment)
{
    const int children = rack.getNumChildren();
    if (children == 0)
        return 0;
    // A chain unit in front sets the delay to 12 ms whatever the rack's length; otherwise 4
    // children, terminator included, give 36 ms.
    if (isChainUnit (find (equipment, intOf (rack.getChild (0), left))))
        return processingDelayPerPositionMs;
    return processingDelayPerPositionMs * (children - 1);
}

void RackModel::fillAudioLink (const juce::ValueTree& rack, int positionIndex, ClientAudio::msg_set_audio_link& message)
{
    const auto position = rack.getChild (positionIndex);
    message.set_position (positionIndex);
    // A position switched out through "in" is sent with mix 0, while its stored mix stays in the
    // tree for when it is switched in again.
    message.set_mix (boolOf (position, in) ? floatOf (position, mix) : 0.0f);
    // Gains are stored in decibels and sent as linear factors: 0 becomes 1, and -20 becomes 0.1.
    message.set_gain_left (std::pow (10.0f, floatOf (position, gainLeft) / 20.0f));
    message.set_gain_right (std::pow (10.0f, floatOf (position, gainRight) / 20.0f));
    message.set_mid_side (intOf (position, midSide) == 2);
    message.set_analog (boolOf (position, analog));
    message.set_bypass (position.hasProperty (bypass) && boolOf (position, bypass));
}

void RackModel::applyReceivedConfigure (const ClientAudio::msg_configure& configure, const EquipMap& equipment,
                                        juce::ValueTree& rackTree)
{
    rackTree.removeAllChildren (nullptr);
    for (const auto& row : configure.rows())
    {
        // find also returns null for 200, so a row (7, 200) takes the one-sided branch and a row
        // (200, 200) is skipped. A unit known only on the right moves to the left side, the one
        // that removeIdleUnits and the chain test look at.
        const bool leftKnown = find (equipment, row.left()) != nullptr;
        const bool rightKnown = find (equipment, row.right()) != nullptr;
        if (leftKnown && rightKnown)
            rackTree.appendChild (createRackPosition (row.left(), row.right(), equipment), nullptr);
        else if (leftKnown)
            rackTree.appendChild (createRackPosition (row.left(), noEquipment, equipment), nullptr);
        else if (rightKnown)
            rackTree.appendChild (createRackPosition (row.right(), noEquipment, equipment), nullptr);
    }
    if (rackTree.getNumChildren() > 0)
        rackTree.appendChild (createRackPosition (noEquipment, noEquipment, equipment), nullptr);
}

// Lists every real position, including those whose flag already matched. getChild returns a handle
// to shared data, so setting the property on it changes the rack itself; the null undo manager
// keeps the change out of any undo history.
std::vector<int> RackModel::setBypassAll (juce::ValueTree& rack, bool bypassed)
{
    std::vector<int> positions;
    for (int i = 0; i < numRealPositions (rack); ++i)
    {
        auto position = rack.getChild (i);
        if (boolOf (position, bypass) != bypassed)
            position.setProperty (bypass, bypassed, nullptr);
        positions.push_back (i);
    }
    return positions;
}

bool RackModel::removeIdleUnits (juce::ValueTree& rack, const EquipMap& equipment, IdleRule rule)
{
    const int before = rack.getNumChildren();
    // Starts at the child before the last, so 4 children begin at index 2. Going downwards matters
    // because a removal shifts the later children, which have been visited by then. Only the left
    // unit is tested: a position with an empty left side stays.
    for (int i = before - 2; i >= 0; --i)
    {
        const auto unit = find (equipment, intOf (rack.getChild (i), left));
        if (unit != nullptr && removedByRule (*unit, rule))
            rack.removeChild (i, nullptr);
    }
    // A lone terminator is an empty rack; a lone real position (a rack
    // restored without its terminator) is the user's and stays.
    if (rack.getNumChildren() == 1 && isTerminator (rack.getChild (0)))
        rack.removeChild (0, nullptr);
    return rack.getNumChildren() != before;
}

std::vector<int> RackModel::rackEquipmentIds (const juce::ValueTree& rack, const EquipMap& equipment)
{
    // The set drops repeated ids and yields them in ascending order.
    std::set<int> ids;
    for (int i = 0; i < numRealPositions (rack); ++i)
    {
        const auto position = rack.getChild (i);
        for (const auto* side : { &left, &right })
        {
            const int id = intOf (position, *side);
            if (find (equipment, id) != nullptr)
                ids.insert (id);
        }
    }
    return { ids.begin(), ids.end() };
}

// Visits the last child too: a terminator adds nothing, since find returns null for 200, and a
// lone position without a terminator is still counted. Repeats are dropped only within one
// position, so a unit placed in two positions appears twice.
std::vector<std::shared_ptr<Equip>> RackModel::rackChargedUnits (const juce::ValueTree& rack, const EquipMap& equipment)
{
    std::vector<std::shared_ptr<Equip>> units;
    for (const auto& position : rack)
    {
        const int leftId = intOf (position, left);
        const int rightId = intOf (position, right);
        if (auto unit = find (equipment, leftId))
            units.push_back (std::move (unit));
        if (rightId != leftId)
            if (auto unit = find (equipment, rightId))
                units.push_back (std::move (unit));
    }
    return units;
}
}
