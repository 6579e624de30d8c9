#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class DOL_A361 : public EquipComp
{
public:
    DOL_A361 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
