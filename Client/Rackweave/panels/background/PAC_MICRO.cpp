/*
 * Hands EquipComp the session, the unit and the plate's picture path.
 */
#include "PAC_MICRO.h"

PAC_MICRO::PAC_MICRO (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "PAC_MICRO/pacific_hdcd.jpg")
{
}
