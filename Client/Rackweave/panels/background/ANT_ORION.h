#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class ANT_ORION : public EquipComp
{
public:
    ANT_ORION (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
