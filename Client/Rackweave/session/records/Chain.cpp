/*
 * Builds a chain from the server's description and evens out the state of its units. The units are
 * shared records, so flags written here show wherever the same records are held. updateStatus
 * gathers over the whole chain first and writes afterwards.
 */
#include "Chain.h"

#include "DisplayText.h"

#include <algorithm>

namespace rkw
{
namespace
{
std::vector<std::pair<int, int>> positionsOf (const ClientAudio::chain_info& info)
{
    std::vector<std::pair<int, int>> result;
    const int count = std::min (info.rows_size(), Chain::maxPositions);
    for (int i = 0; i < count; ++i)
        result.emplace_back (info.rows (i).left(), info.rows (i).right());
    return result;
}
}

Chain::Chain (const ClientAudio::chain_info& info, EquipMap map)
    : chainId (info.chain_id()),
      name (DisplayText::escapeControls (juce::String::fromUTF8 (info.name().data(), static_cast<int> (info.name().size())))),
      category (juce::String::fromUTF8 (info.category().data(), static_cast<int> (info.category().size()))),
      positions (positionsOf (info)),
      equipment (std::move (map))
{
    // Runs in the body because find needs the equipment map, which is initialised last.
    if (! positions.empty())
        if (auto* first = find (positions.front().first))
            first->firstInChain.store (true);
}

Equip* Chain::find (int id) const
{
    if (id == Equip::noEquipment)
        return nullptr;
    const auto it = equipment.find (id);
    return it != equipment.end() ? it->second.get() : nullptr;
}

void Chain::updateStatus()
{
    int preview = 0, timeBank = 0;
    bool usedByOther = false;
    for (const auto& [left, right] : positions)
    {
        if (auto* unit = find (left))
        {
            // Only left units are read for preview and time bank, yet both sides receive the
            // maximum: left previews of 0 and 1 make every unit 1.
            preview = std::max (preview, unit->preview.load());
            timeBank = std::max (timeBank, unit->timeBank.load());
        }
        for (auto* unit : { find (left), find (right) })
            usedByOther = usedByOther || (unit != nullptr && unit->getUsage() == ClientAudio::equip_status::USED_BY_OTHER);
    }
    for (const auto& [left, right] : positions)
    {
        for (auto* unit : { find (left), find (right) })
        {
            if (unit == nullptr)
                continue;
            unit->preview.store (preview);
            unit->timeBank.store (timeBank);
            // Usage is only ever raised to USED_BY_OTHER here; without such a unit each keeps its
            // own.
            if (usedByOther)
                unit->setUsage (ClientAudio::equip_status::USED_BY_OTHER);
        }
    }
}
}
