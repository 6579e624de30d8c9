#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel shelving equaliser: shared frequency selectors and engage
// switch, a low and a high gain per side tied by the panel's own link pairs.
class DANG_BAX : public EquipComp
{
public:
    DANG_BAX (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DANG_BAX() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
