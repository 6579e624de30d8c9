/*
 * Passes the session, the unit and the plate picture to EquipComp.
 */
#include "ANT_GAL.h"

ANT_GAL::ANT_GAL (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "ANT_GAL/galaxy64_bg.jpg")
{
}
