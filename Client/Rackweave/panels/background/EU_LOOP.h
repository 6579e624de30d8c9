#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class EU_LOOP : public EquipComp
{
public:
    EU_LOOP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
