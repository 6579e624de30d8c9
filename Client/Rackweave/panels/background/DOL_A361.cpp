/*
 * Supplies EquipComp with the session, the unit and a plate picture.
 */
#include "DOL_A361.h"

DOL_A361::DOL_A361 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "DOL_A361/dolby_a_bg.jpg")
{
}
