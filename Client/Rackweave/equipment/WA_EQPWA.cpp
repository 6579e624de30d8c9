#include "WA_EQPWA.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "WA_EQPWA/eqpwa_large_knob_90f.png", 90, 107, 31 },   // Low Boost
    { R::sliderDiscrete, 1, -1, "WA_EQPWA/eqpwa_small_knob_7f.png", 7, 199, 87 },   // Low Freq
    { R::sliderContinuous, 2, -1, "WA_EQPWA/eqpwa_large_knob_90f.png", 90, 278, 31 },   // Low Atten
    { R::sliderContinuous, 3, -1, "WA_EQPWA/eqpwa_large_knob_90f.png", 90, 373, 81 },   // Bandwidth
    { R::sliderContinuous, 4, -1, "WA_EQPWA/eqpwa_large_knob_90f.png", 90, 466, 31 },   // High Boost
    { R::sliderDiscrete, 5, -1, "WA_EQPWA/eqpwa_small_knob_7f.png", 7, 557, 87 },   // High Boost Freq
    { R::sliderContinuous, 6, -1, "WA_EQPWA/eqpwa_large_knob_90f.png", 90, 632, 31 },   // High Atten
    { R::sliderDiscrete, 7, -1, "WA_EQPWA/eqpwa_small_knob_5f.png", 5, 741, 37 },   // High Atten Freq
};
}

WA_EQPWA::WA_EQPWA (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "WA_EQPWA/eqpwa_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

WA_EQPWA::~WA_EQPWA() = default;

void WA_EQPWA::resized()
{
    sheet.place();
}
