#pragma once

#include "EquipComp.h"
#include "FillBitMapDesc.h"
#include "FillBitMapIndicator.h"
#include "FillLEDDesc.h"
#include "FillLEDIndicator.h"
#include "LED.h"
#include "PanelSheet.h"

// A stereo bus colour processor: trims, high-pass, drive, a two-band
// equaliser, compressor and stereo-space sections and a transformer switch,
// with two 15-segment output bars and two activity lamps whose brightness
// follows the unit. Its "Insert" and "Pre EQ" switches have no face on the
// panel: they are kept, bound but never shown.
class SSL_FUSION : public EquipComp
{
public:
    SSL_FUSION (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SSL_FUSION() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Sheet widget numbers of the two switches without a face.
    static constexpr int insertSwitch = 18;
    static constexpr int preEqSwitch = 19;

    FillBitMapIndicator& getBar (int i) { return i == 0 ? barA : barB; }
    FillLEDIndicator& getOverlay (int i) { return i == 0 ? overlayA : overlayB; }
    LED& getLamp (int i) { return i == 0 ? lampA : lampB; }

private:
    void showBars();

    // The layouts outlive the widgets that draw from them.
    FillBitMapDesc barLayout;
    FillLEDDesc lampLayout;
    PanelSheet sheet;
    FillBitMapIndicator barA;
    FillBitMapIndicator barB;
    FillLEDIndicator overlayA;
    FillLEDIndicator overlayB;
    LED lampB;
    LED lampA;
};
