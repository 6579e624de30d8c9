/*
 * Sets up EquipComp with the session, the unit and its picture.
 */
#include "FR_LOOP.h"

FR_LOOP::FR_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "FR_LOOP/focusrite_bg.jpg")
{
}
