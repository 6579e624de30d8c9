/*
 * Gives EquipComp the session, the unit and this plate's picture path.
 */
#include "ANT_LOOP.h"

ANT_LOOP::ANT_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "ANT_LOOP/orion32hd_10mx_bg.jpg")
{
}
