#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel master-bus compressor with a stereo-field section: twelve
// controls per side, the unit's own link switch, depth and width sections,
// and per side a gain-reduction and a level strip that the unit reports as
// segment masks.
class RND_MBP : public EquipComp
{
public:
    RND_MBP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_MBP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
