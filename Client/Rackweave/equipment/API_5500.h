#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A dual four-band equaliser: per side stepped frequency knobs inside
// stepped gain rings, shelf buttons on the outer bands and a Range knob; the
// two sides are tied by the panel's own link pairs.
class API_5500 : public EquipComp
{
public:
    API_5500 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~API_5500() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
