#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class WAVES_L2 : public EquipComp
{
public:
    WAVES_L2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
