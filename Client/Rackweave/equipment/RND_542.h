#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tape emulator, two channels with segment meters
// read from masks of lit segments.
class RND_542 : public EquipComp
{
public:
    RND_542 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_542() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
