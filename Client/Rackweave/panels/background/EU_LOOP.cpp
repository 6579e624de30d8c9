/*
 * Forwards session and unit to EquipComp and names the plate picture.
 */
#include "EU_LOOP.h"

EU_LOOP::EU_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "EU_LOOP/euphonix_bg.jpg")
{
}
