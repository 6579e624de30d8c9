#include "TEG_CREME.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchDiscrete, 0, -1, "TEG_CREME/switch_3f.png", 3, 58, 114 },   // SC Lowcut
    { R::switchCustom, 1, -1, "TEG_CREME/switch_2f.png", 0, 100, 114 },   // SC EQ Comp Order
    { R::sliderDiscrete, 2, -1, "TEG_CREME/knob_6f.png", 6, 112, 2 },   // Low Boost
    { R::sliderContinuous, 3, -1, "TEG_CREME/knob_90f.png", 90, 171, 88 },   // Threshold
    { R::sliderDiscrete, 4, -1, "TEG_CREME/knob_6f.png", 6, 226, 2 },   // Low Freq
    { R::sliderDiscrete, 5, -1, "TEG_CREME/knob_6f.png", 6, 284, 82 },   // Attack
    { R::sliderDiscrete, 6, -1, "TEG_CREME/knob_6f.png", 6, 341, 2 },   // High Freq
    { R::sliderDiscrete, 7, -1, "TEG_CREME/knob_5f.png", 5, 402, 86 },   // Release
    { R::sliderDiscrete, 8, -1, "TEG_CREME/knob_6f.png", 6, 457, 2 },   // High Boost
    { R::sliderDiscrete, 9, -1, "TEG_CREME/knob_4f.png", 4, 525, 88 },   // Ratio
    { R::sliderContinuous, 10, -1, "TEG_CREME/knob_90f.png", 90, 574, 8 },   // Output
    { R::indicator, -1, 0, "TEG_CREME/meter_90f.png", 90, 689, 11 },   // Meter
};
}

TEG_CREME::TEG_CREME (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "TEG_CREME/creme_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

TEG_CREME::~TEG_CREME() = default;

void TEG_CREME::resized()
{
    sheet.place();
}

void TEG_CREME::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
