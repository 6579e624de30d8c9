#include "AV_VT737SP.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "AV_VT737SP/knob_large_90f.png", 90, 88, 35 },   // Preamp Gain
    { R::sliderContinuous, 1, -1, "AV_VT737SP/knob_small_90f.png", 90, 136, 164 },   // High Pass Freq
    { R::switchCustom, 2, -1, "AV_VT737SP/button_ON.png", 0, 184, 63 },   // High Gain
    { R::switchCustom, 3, -1, "AV_VT737SP/button_IN.png", 0, 184, 95 },   // HPF On/Off
    { R::switchCustom, 4, -1, "AV_VT737SP/button_PRE.png", 0, 233, 120 },   // EQ->Comp
    { R::sliderContinuous, 5, -1, "AV_VT737SP/knob_large_90f.png", 90, 240, 35 },   // Threshold
    { R::sliderContinuous, 6, -1, "AV_VT737SP/knob_small_90f.png", 90, 246, 164 },   // Attack
    { R::switchCustom, 7, -1, "AV_VT737SP/button_meter.png", 0, 273, 120 },   // Meter Mode
    { R::sliderContinuous, 8, -1, "AV_VT737SP/knob_large_90f.png", 90, 313, 35 },   // Ratio
    { R::switchCustom, 9, -1, "AV_VT737SP/button_IN.png", 0, 328, 120 },   // Compressor
    { R::sliderContinuous, 10, -1, "AV_VT737SP/knob_small_90f.png", 90, 321, 164 },   // Release
    { R::sliderContinuous, 11, -1, "AV_VT737SP/knob_large_90f.png", 90, 576, 35 },   // Bass
    { R::sliderDiscrete, 12, -1, "AV_VT737SP/knob_small_4f.png", 4, 584, 164 },   // Bass Freq
    { R::switchCustom, 13, -1, "AV_VT737SP/button_IN.png", 0, 638, 120 },   // Low Mid Hi Q
    { R::sliderContinuous, 14, -1, "AV_VT737SP/knob_large_90f.png", 90, 651, 35 },   // Low Mid
    { R::sliderContinuous, 15, -1, "AV_VT737SP/knob_small_90f.png", 90, 660, 164 },   // Low Mid Freq
    { R::switchCustom, 16, -1, "AV_VT737SP/button_X10.png", 0, 675, 120 },   // Low Mid X10
    { R::switchCustom, 17, -1, "AV_VT737SP/button_IN.png", 0, 709, 120 },   // Hi Mid Hi Q
    { R::sliderContinuous, 18, -1, "AV_VT737SP/knob_large_90f.png", 90, 723, 35 },   // Hi Mid
    { R::sliderContinuous, 19, -1, "AV_VT737SP/knob_small_90f.png", 90, 733, 164 },   // Hi Mid Freq
    { R::switchCustom, 20, -1, "AV_VT737SP/button_X10.png", 0, 745, 120 },   // Hi Mid X10
    { R::sliderContinuous, 21, -1, "AV_VT737SP/knob_large_90f.png", 90, 795, 35 },   // Treble
    { R::sliderDiscrete, 22, -1, "AV_VT737SP/knob_small_4f.png", 4, 804, 164 },   // Treble Freq
    { R::switchCustom, 23, -1, "AV_VT737SP/button_ON.png", 0, 854, 120 },   // SC Mids
    { R::sliderContinuous, 24, -1, "AV_VT737SP/knob_small_90f.png", 90, 870, 44 },   // Output
    { R::switchCustom, 25, -1, "AV_VT737SP/button_IN.png", 0, 894, 120 },   // EQ On/Off
    { R::indicator, -1, 0, "AV_VT737SP/meter_90f.png", 90, 378, 10 },   // meter
};
}

AV_VT737SP::AV_VT737SP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "AV_VT737SP/vt737sp_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

AV_VT737SP::~AV_VT737SP() = default;

void AV_VT737SP::resized()
{
    sheet.place();
}

void AV_VT737SP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
