#include "ELY_XFILT.h"

namespace
{
using R = PanelSheetRow;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "ELY_XFILT/knob_90f.png", 90, 62, 14 },   // Low Gain
    { R::sliderContinuous, 1, -1, "ELY_XFILT/knob_90f.png", 90, 169, 13 },   // Low Freq
    { R::sliderContinuous, 2, -1, "ELY_XFILT/knob_90f.png", 90, 62, 123 },   // Low Mid Gain
    { R::sliderContinuous, 3, -1, "ELY_XFILT/knob_90f.png", 90, 169, 123 },   // Low Mid Freq
    { R::switchCustom, 5, -1, "ELY_XFILT/button_2f.png", 0, 328, 102 },   // Low Cut
    { R::switchCustom, 6, -1, "ELY_XFILT/button_2f.png", 0, 379, 102 },   // Low Mid Q
    { R::switchCustom, 7, -1, "ELY_XFILT/button_2f.png", 0, 526, 102 },   // High Mid Q
    { R::switchCustom, 8, -1, "ELY_XFILT/button_2f.png", 0, 577, 102 },   // High Cut
    { R::switchCustom, 9, -1, "ELY_XFILT/button_2f.png", 0, 629, 102 },   // Passive Massage
    { R::sliderContinuous, 10, -1, "ELY_XFILT/knob_90f.png", 90, 707, 123 },   // High Mid Gain
    { R::sliderContinuous, 11, -1, "ELY_XFILT/knob_90f.png", 90, 816, 123 },   // High Mid Freq
    { R::sliderContinuous, 12, -1, "ELY_XFILT/knob_90f.png", 90, 707, 14 },   // High Gain
    { R::sliderContinuous, 13, -1, "ELY_XFILT/knob_90f.png", 90, 816, 14 },   // High Freq
    { R::indicator, 5, -1, "ELY_XFILT/red_light_2f.png", 2, 360, 112 },   // Low Cut lamp, follows its switch
    { R::indicator, 6, -1, "ELY_XFILT/red_light_2f.png", 2, 411, 112 },   // Low Mid Q lamp, follows its switch
    { R::indicator, 7, -1, "ELY_XFILT/red_light_2f.png", 2, 559, 112 },   // High Mid Q lamp, follows its switch
    { R::indicator, 8, -1, "ELY_XFILT/red_light_2f.png", 2, 610, 112 },   // High Cut lamp, follows its switch
    { R::indicator, 9, -1, "ELY_XFILT/red_light_2f.png", 2, 661, 112 },   // Passive Massage lamp, follows its switch
};

// Each switch is followed by its lamp.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 13, 5, 14, 6, 15, 7, 16, 8, 17, 9, 10, 11, 12 };
}

ELY_XFILT::ELY_XFILT (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ELY_XFILT/xfilter_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
}

ELY_XFILT::~ELY_XFILT() = default;

void ELY_XFILT::resized()
{
    sheet.place();
}
