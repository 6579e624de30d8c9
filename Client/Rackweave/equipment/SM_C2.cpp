#include "SM_C2.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "SM_C2/sm_c2_crush.png", 0, 7, 57 },   // Crush
    { R::sliderContinuous, 1, -1, "SM_C2/sm_c2_knob3_90f.png", 90, 196, 26 },   // Threshold Left
    { R::sliderDiscrete, 2, -1, "SM_C2/sm_c2_knob1_6f.png", 6, 309, 26 },   // Ratio Left
    { R::sliderDiscrete, 3, -1, "SM_C2/sm_c2_knob2_7f.png", 7, 423, 26 },   // Attack Left
    { R::sliderDiscrete, 4, -1, "SM_C2/sm_c2_knob1_6f.png", 6, 538, 24 },   // Release Left
    { R::sliderContinuous, 5, -1, "SM_C2/sm_c2_knob3_90f.png", 90, 659, 24 },   // Makeup Gain Left
    { R::indicator, -1, 0, "SM_C2/sm_c2_meter_90f.png", 90, 50, 2 },
    { R::indicator, -1, 1, "SM_C2/sm_c2_meter_90f.png", 90, 780, 2 },
};
}

SM_C2::SM_C2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SM_C2/sm_c2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // Opens showing the unit's present state.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

SM_C2::~SM_C2() = default;

void SM_C2::resized()
{
    sheet.place();
}

void SM_C2::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
