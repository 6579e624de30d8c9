/*
 * Gives the EquipComp base its session, its unit and a picture path.
 */
#include "MY_ADDA.h"

MY_ADDA::MY_ADDA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "MY_ADDA/mytek_bg.jpg")
{
}
