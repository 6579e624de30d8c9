/*
 * Builds the EquipComp base from the session, the unit and one picture.
 */
#include "WAVES_L2.h"

WAVES_L2::WAVES_L2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "WAVES_L2/l2_ultramaximizer.jpg")
{
}
