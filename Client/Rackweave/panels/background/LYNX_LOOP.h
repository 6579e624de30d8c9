#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class LYNX_LOOP : public EquipComp
{
public:
    LYNX_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
