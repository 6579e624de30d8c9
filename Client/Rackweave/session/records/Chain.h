#pragma once

#include "Equip.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace rkw
{
// One fixed chain of units that the rack server offers as a whole. It keeps
// its own copy of the equipment map (the same records as the session's).
class Chain
{
public:
    using EquipMap = std::map<int, std::shared_ptr<Equip>>;
    static constexpr int maxPositions = 9;

    Chain (const ClientAudio::chain_info& info, EquipMap equipment);

    // Shares preview and time bank across the chain and marks the whole
    // chain used by another account as soon as one unit is.
    void updateStatus();

    const int chainId;
    const juce::String name;
    const juce::String category;
    // (left, right) equipment ids, one per position.
    const std::vector<std::pair<int, int>> positions;
    const EquipMap equipment;

private:
    Equip* find (int id) const;
};
}
