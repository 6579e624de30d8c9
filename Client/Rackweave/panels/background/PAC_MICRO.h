#pragma once

#include "EquipComp.h"

// A unit without controls: its panel is its front plate alone.
class PAC_MICRO : public EquipComp
{
public:
    PAC_MICRO (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
};
