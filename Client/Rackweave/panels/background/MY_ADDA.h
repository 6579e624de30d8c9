#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class MY_ADDA : public EquipComp
{
public:
    MY_ADDA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
