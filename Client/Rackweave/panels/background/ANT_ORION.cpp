/*
 * Hands its session and unit to EquipComp with the plate's picture.
 */
#include "ANT_ORION.h"

ANT_ORION::ANT_ORION (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "ANT_ORION/orion32hd_10mx_bg.jpg")
{
}
