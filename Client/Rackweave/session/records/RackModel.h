#pragma once

#include "Chain.h"
#include "ClientAudioIntf.pb.h"
#include "Equip.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace rkw
{
// The rack: a value tree of type "rack" whose children are "position" trees
// in signal order. Whenever it holds a real position its last child is a
// terminating position (200, 200), which every walk below leaves out unless
// said otherwise. These functions read and change only the trees they are
// given; the Session decides on which thread they run and what is sent.
//
// Property values are read through juce::var conversions, so a rack that was
// restored from XML (where every value is text) reads the same as a fresh one.
class RackModel
{
public:
    using EquipMap = Chain::EquipMap;

    static constexpr int noEquipment = Equip::noEquipment;
    // Each position of a non-chain rack adds this much processing delay.
    static constexpr int processingDelayPerPositionMs = 12;

    enum class IdleRule
    {
        freeUnits,            // units whose hourly rate is 0
        paidUnreservedUnits   // units that cost credits and are not reserved by this user
    };

    // Tree types and position properties.
    static const juce::Identifier rackType;
    static const juce::Identifier positionType;
    static const juce::Identifier left;
    static const juce::Identifier right;
    static const juce::Identifier link;
    static const juce::Identifier midSide;
    static const juce::Identifier gainLeft;
    static const juce::Identifier gainRight;
    static const juce::Identifier gainLink;
    static const juce::Identifier mix;
    static const juce::Identifier in;
    static const juce::Identifier bypass;
    static const juce::Identifier analog;
    static const juce::Identifier initialized;

    // The record of an id, or null for a negative id, 200 or an unknown id.
    static std::shared_ptr<Equip> find (const EquipMap& equipment, int equipId);

    // Credits per hour of a unit: 60 / minutesPerCredit, 0 when that is 0.
    static float hourlyRate (const Equip& unit);

    // A new, unattached "position" with every property at its default; "link"
    // is 1 for a stereo unit of link type 1 on both sides, else 2.
    static juce::ValueTree createRackPosition (int left, int right, const EquipMap& equipment);

    // Number of positions the walks visit: all children but the last.
    static int numRealPositions (const juce::ValueTree& rack);

    // CONFIGURE's rows from every real position (left, right, analog).
    static void fillConfigure (const juce::ValueTree& rack, ClientAudio::msg_configure& configure);

    // 0 for an empty rack; 12 when position 0's left unit is a "chain" unit,
    // else 12 per real position.
    static int rackProcessingDelayMs (const juce::ValueTree& rack, const EquipMap& equipment);

    // SET_AUDIO_LINK of one position. An index outside the rack reads as an
    // empty position (mix 0, unity gains, all flags false).
    static void fillAudioLink (const juce::ValueTree& rack, int position, ClientAudio::msg_set_audio_link& link);

    // Replaces rackTree's children with the known units of a received
    // CONFIGURE: a row with one unknown side keeps the known unit one-sided,
    // a row without a known unit is skipped; a terminator follows when any
    // position was taken.
    static void applyReceivedConfigure (const ClientAudio::msg_configure& configure, const EquipMap& equipment,
                                        juce::ValueTree& rackTree);

    // Sets "bypass" on every real position (only where it differs) and
    // returns the indices of those positions, whose audio links are then sent.
    static std::vector<int> setBypassAll (juce::ValueTree& rack, bool bypass);

    // Removes the real positions whose left unit the rule selects (unknown
    // units stay), and then the terminator when it is all that is left.
    // Returns whether the number of children changed; the caller then
    // broadcasts "received config" and sends the configuration.
    static bool removeIdleUnits (juce::ValueTree& rack, const EquipMap& equipment, IdleRule rule);

    // Distinct known equipment ids of the real positions' "left" and
    // "right", ascending (the status line's units).
    static std::vector<int> rackEquipmentIds (const juce::ValueTree& rack, const EquipMap& equipment);

    // The units the rack is charged for, over all children: "left" unless
    // 200, "right" unless 200 or equal to "left"; unknown ids are skipped.
    static std::vector<std::shared_ptr<Equip>> rackChargedUnits (const juce::ValueTree& rack,
                                                                 const EquipMap& equipment);

    // Whether a position is a terminator (both sides 200).
    static bool isTerminator (const juce::ValueTree& position);
};
}
