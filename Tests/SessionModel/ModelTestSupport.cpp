/*
 * Builds the equipment maps and rack trees that the rack model tests run on, and reads racks back
 * in comparable form. Units from makeUnit go into mapOf, whose map rackOf hands to RackModel for
 * each position, and positionsOf reduces a rack to plain pairs. throughXml gives a text-valued
 * copy of a rack, so a test can run on both forms.
 */
#include "ModelTestSupport.h"

namespace rkw::test
{
std::shared_ptr<Equip> makeUnit (const UnitDesc& unit, const StatusDesc& status)
{
    ClientAudio::equip_info info;
    info.set_equip_id (unit.id);
    info.set_long_name (unit.longName.toStdString());
    // Derived from the id, so unit 4 becomes UNIT_4 and short names differ whenever ids do.
    info.set_short_name (("UNIT_" + juce::String (unit.id)).toStdString());
    info.set_model ("UNIT");
    info.set_category (unit.category.toStdString());
    info.set_link_type (unit.linkType);
    info.set_num_channels (2);
    info.set_prod_id (unit.prodId);
    info.set_base_price (unit.basePrice);
    info.set_quarter_price (unit.quarterPrice);
    info.set_new_user_free (unit.newUserFree);
    info.set_online (true);
    auto equip = std::make_shared<Equip> (info, false);

    ClientAudio::equip_status update;
    update.set_equip_id (unit.id);
    update.set_minutes_per_credit (status.minutesPerCredit);
    update.set_priority (status.priority);
    update.set_time_bank (status.timeBank);
    update.set_level (status.level.toStdString());
    update.set_state (status.state);
    for (const auto& r : status.reservations)
    {
        auto* res = update.add_reservations();
        res->set_reservation_id (r.reservationId);
        res->set_start_ms (r.startMs);
        res->set_end_ms (r.endMs);
        res->set_email (r.email.toStdString());
    }
    equip->updateStatus (update);
    return equip;
}

// Entries must not be null, since their id is read here. When two units share an id, the later one
// replaces the earlier.
RackModel::EquipMap mapOf (const std::vector<std::shared_ptr<Equip>>& units)
{
    RackModel::EquipMap map;
    for (const auto& unit : units)
        map[unit->equipId] = unit;
    return map;
}

juce::ValueTree rackOf (const std::vector<std::pair<int, int>>& positions, const RackModel::EquipMap& equipment,
                        bool terminate)
{
    juce::ValueTree rack (RackModel::rackType);
    for (const auto& [left, right] : positions)
        rack.appendChild (RackModel::createRackPosition (left, right, equipment), nullptr);
    if (terminate && ! positions.empty())
        rack.appendChild (RackModel::createRackPosition (RackModel::noEquipment, RackModel::noEquipment, equipment),
                          nullptr);
    return rack;
}

std::vector<std::pair<int, int>> positionsOf (const juce::ValueTree& rack)
{
    std::vector<std::pair<int, int>> result;
    // The casts also accept numbers stored as text, as in a rack from throughXml. A terminator
    // comes out as a pair of noEquipment.
    for (const auto& position : rack)
        result.emplace_back (static_cast<int> (position[RackModel::left]), static_cast<int> (position[RackModel::right]));
    return result;
}

juce::ValueTree throughXml (const juce::ValueTree& rack)
{
    const auto xml = rack.createXml();
    return juce::ValueTree::fromXml (xml->toString());
}
}
