/*
 * Passes session and unit on to EquipComp, plus a PNG plate picture.
 */
#include "LYNX_LOOP.h"

LYNX_LOOP::LYNX_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip)
    : EquipComp (session, std::move (equip), "LYNX_LOOP/lynx_bg.png")
{
}
