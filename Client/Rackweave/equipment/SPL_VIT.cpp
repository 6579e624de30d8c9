#include "SPL_VIT.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 14, 130 },   // Drive
    { R::sliderContinuous, 1, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 96, 130 },   // Bass
    { R::switchCustom, 2, -1, "SPL_VIT/spl_vit_button_2f.png", 0, 162, 191 },   // LC Filter 1
    { R::sliderContinuous, 3, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 180, 33 },   // High Comp
    { R::sliderContinuous, 4, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 180, 130 },   // Bass Comp
    { R::sliderContinuous, 5, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 269, 33 },   // High Freq
    { R::sliderContinuous, 6, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 267, 130 },   // Hi Mid Freq
    { R::sliderContinuous, 7, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 355, 33 },   // Intensity
    { R::sliderContinuous, 8, -1, "SPL_VIT/spl_vit_knob1_90f.png", 90, 355, 130 },   // Process Level
    { R::switchCustom, 9, -1, "SPL_VIT/spl_vit_button_2f.png", 0, 432, 79 },   // LC Filter 2
    { R::switchCustom, 10, -1, "SPL_VIT/spl_vit_button_2f.png", 0, 459, 190 },   // Tubes
    { R::sliderContinuous, 11, -1, "SPL_VIT/spl_vit_knob2_90f.png", 90, 535, 125 },   // Atten Left
    { R::switchCustom, 12, -1, "SPL_VIT/spl_vit_switch_2f.png", 0, 636, 163 },   // Limit/Atten Left
    { R::sliderContinuous, 13, -1, "SPL_VIT/spl_vit_knob2_90f.png", 90, 694, 125 },   // Atten Right
    { R::switchCustom, 14, -1, "SPL_VIT/spl_vit_switch_2f.png", 0, 792, 163 },   // Limit/Atten Right
    { R::indicator, -1, 0, "SPL_VIT/spl_vit_meter_180f.png", 180, 520, 20 },
    { R::indicator, -1, 1, "SPL_VIT/spl_vit_meter_180f.png", 180, 681, 20 },
};

// The three shared switches lie above the knobs.
const std::vector<int> addOrder = { 0, 1, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 2, 9, 10, 15, 16 };
}

SPL_VIT::SPL_VIT (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SPL_VIT/spl_vit_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

SPL_VIT::~SPL_VIT() = default;

void SPL_VIT::resized()
{
    sheet.place();
}

void SPL_VIT::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
