#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A master-bus transformer unit: two colour lamps, two
// lamps whose opacity follows a reading and two segment light bars.
class RND_MBT : public EquipComp
{
public:
    RND_MBT (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_MBT() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
    // Colour lamp thresholds on the red and green bytes.
    uint8_t redThreshold = 224;
    uint8_t greenThreshold = 96;

    void showLightBars();
};
