#include "AD_HAM2.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "AD_HAM2/switch_2f.png", 0, 35, 80 },   // In/Out L
    { R::switchCustom, 1, -1, "AD_HAM2/switch_2f.png", 0, 35, 120 },   // High Cut L
    { R::switchCustom, 2, -1, "AD_HAM2/switch_2f.png", 0, 35, 160 },   // Low Cut L
    { R::sliderContinuous, 3, -1, "AD_HAM2/knob_90f.png", 90, 110, 46 },   // Low Gain L
    { R::sliderDiscrete, 4, -1, "AD_HAM2/knob_12f.png", 12, 111, 145 },   // Low Freq L
    { R::sliderContinuous, 5, -1, "AD_HAM2/knob_90f.png", 90, 229, 46 },   // Mid Gain L
    { R::sliderDiscrete, 6, -1, "AD_HAM2/knob_12f.png", 12, 230, 145 },   // Mid Freq L
    { R::sliderContinuous, 7, -1, "AD_HAM2/knob_90f.png", 90, 353, 46 },   // High Gain L
    { R::sliderDiscrete, 8, -1, "AD_HAM2/knob_12f.png", 12, 356, 145 },   // High Freq L
    { R::switchCustom, 9, -1, "AD_HAM2/switch_2f.png", 0, 491, 80 },   // In/Out R
    { R::switchCustom, 10, -1, "AD_HAM2/switch_2f.png", 0, 491, 120 },   // High Cut R
    { R::switchCustom, 11, -1, "AD_HAM2/switch_2f.png", 0, 491, 160 },   // Low Cut R
    { R::sliderContinuous, 12, -1, "AD_HAM2/knob_90f.png", 90, 576, 46 },   // Low Gain R
    { R::sliderDiscrete, 13, -1, "AD_HAM2/knob_12f.png", 12, 577, 145 },   // Low Freq R
    { R::sliderContinuous, 14, -1, "AD_HAM2/knob_90f.png", 90, 690, 46 },   // Mid Gain R
    { R::sliderDiscrete, 15, -1, "AD_HAM2/knob_12f.png", 12, 693, 145 },   // Mid Freq R
    { R::sliderContinuous, 16, -1, "AD_HAM2/knob_90f.png", 90, 813, 46 },   // High Gain R
    { R::sliderDiscrete, 17, -1, "AD_HAM2/knob_12f.png", 12, 816, 145 },   // High Freq R
};

const std::vector<PanelLinkRow> linkRows = {
    { L::button, 0, 9 },
    { L::button, 1, 10 },
    { L::button, 2, 11 },
    { L::slider, 3, 12 },
    { L::slider, 4, 13 },
    { L::slider, 5, 14 },
    { L::slider, 6, 15 },
    { L::slider, 7, 16 },
    { L::slider, 8, 17 },
};
}

AD_HAM2::AD_HAM2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "AD_HAM2/ad_ham2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

AD_HAM2::~AD_HAM2()
{
    removeLinkListeners();
}

void AD_HAM2::resized()
{
    sheet.place();
}
