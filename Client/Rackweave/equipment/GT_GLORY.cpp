#include "GT_GLORY.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "GT_GLORY/knob_cont_large_90f.png", 90, 44, 24 },   // Input
    { R::sliderDiscrete, 1, -1, "GT_GLORY/knob_small_11f.png", 11, 166, 40 },   // Threshold
    { R::sliderDiscrete, 2, -1, "GT_GLORY/knob_small_11f.png", 11, 167, 158 },   // SideChainLF
    { R::sliderDiscrete, 3, -1, "GT_GLORY/knob_small_11f.png", 11, 256, 40 },   // Attack
    { R::sliderDiscrete, 4, -1, "GT_GLORY/knob_small_11f.png", 11, 257, 158 },   // SideChainHF
    { R::sliderDiscrete, 5, -1, "GT_GLORY/knob_small_11f.png", 11, 361, 40 },   // Release
    { R::switchCustom, 6, -1, "GT_GLORY/switch_2f.png", 0, 375, 150 },   // Release Mode
    { R::sliderDiscrete, 7, -1, "GT_GLORY/knob_small_11f.png", 11, 451, 40 },   // Ratio
    { R::sliderContinuous, 8, -1, "GT_GLORY/knob_cont_small_90f.png", 90, 451, 162 },   // Glory
    { R::sliderContinuous, 9, -1, "GT_GLORY/knob_cont_large_90f.png", 90, 690, 25 },   // Output
    { R::sliderDiscrete, 10, -1, "GT_GLORY/knob_meter_9f.png", 9, 693, 158 },   // Meter Select
    // "Meter Select" goes to the unit; the meter always shows reading 0.
    { R::indicator, -1, 0, "GT_GLORY/meter_90f.png", 90, 542, 40 },
};
}

GT_GLORY::GT_GLORY (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "GT_GLORY/glory_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

GT_GLORY::~GT_GLORY() = default;

void GT_GLORY::resized()
{
    sheet.place();
}

void GT_GLORY::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
