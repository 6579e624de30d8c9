#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class ANT_GAL : public EquipComp
{
public:
    ANT_GAL (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
