#pragma once

#include "CreditPricing.h"
#include "RackModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace rkw::test
{
// A unit as the connection response would describe it.
struct UnitDesc
{
    int id = 1;
    juce::String longName = "Unit";
    juce::String category = "eq";
    int linkType = 2;
    int prodId = 0;
    double basePrice = 0.0;
    double quarterPrice = 0.0;
    bool newUserFree = false;
};

// What a status response would then report for it.
struct StatusDesc
{
    StatusDesc (float minutesPerCredit_ = 0.0f, double priority_ = 0.0, int timeBank_ = 0, juce::String level_ = {},
                ClientAudio::equip_status::state_e state_ = ClientAudio::equip_status::AVAILABLE,
                std::vector<Reservation> reservations_ = {})
        : minutesPerCredit (minutesPerCredit_), priority (priority_), timeBank (timeBank_), level (level_),
          state (state_), reservations (std::move (reservations_))
    {
    }

    float minutesPerCredit;
    double priority;
    int timeBank;
    juce::String level;
    ClientAudio::equip_status::state_e state;
    std::vector<Reservation> reservations;
};

// Built through Equip's own constructor and status update.
std::shared_ptr<Equip> makeUnit (const UnitDesc& unit, const StatusDesc& status = {});

RackModel::EquipMap mapOf (const std::vector<std::shared_ptr<Equip>>& units);

// A live rack of the given (left, right) positions, with its terminator when
// terminate is set and there is any position.
juce::ValueTree rackOf (const std::vector<std::pair<int, int>>& positions, const RackModel::EquipMap& equipment,
                        bool terminate = true);

// (left, right) of every child.
std::vector<std::pair<int, int>> positionsOf (const juce::ValueTree& rack);

// The rack as a saved plug-in state brings it back: every value as text.
juce::ValueTree throughXml (const juce::ValueTree& rack);
}
