#include "EAR_825Q.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "EAR_825Q/switch_2f.png", 0, 3, 7 },   // Bypass L
    { R::switchCustom, 1, -1, "EAR_825Q/switch_2f.png", 0, 3, 140 },   // Bypass R
    { R::sliderDiscrete, 2, -1, "EAR_825Q/triangle_knob_4f.png", 4, 42, 48 },   // Low Freq L
    { R::sliderDiscrete, 3, -1, "EAR_825Q/triangle_knob_4f.png", 4, 32, 208 },   // Low Freq R
    { R::sliderContinuous, 4, -1, "EAR_825Q/round_knob_90f.png", 90, 130, 16 },   // Low Gain L
    { R::sliderContinuous, 5, -1, "EAR_825Q/round_knob_90f.png", 90, 119, 176 },   // Low Gain R
    { R::sliderDiscrete, 6, -1, "EAR_825Q/triangle_knob_6f.png", 6, 213, 48 },   // Low Mid Freq L
    { R::sliderDiscrete, 7, -1, "EAR_825Q/triangle_knob_6f.png", 6, 205, 208 },   // Low Mid Freq R
    { R::sliderContinuous, 8, -1, "EAR_825Q/round_knob_90f.png", 90, 320, 16 },   // Low Mid Gain L
    { R::sliderContinuous, 9, -1, "EAR_825Q/round_knob_90f.png", 90, 309, 176 },   // Low Mid Gain R
    { R::sliderDiscrete, 10, -1, "EAR_825Q/triangle_knob_5f.png", 5, 395, 45 },   // Mid Freq L
    { R::sliderDiscrete, 11, -1, "EAR_825Q/triangle_knob_5f.png", 5, 385, 205 },   // Mid Freq R
    { R::sliderContinuous, 12, -1, "EAR_825Q/round_knob_90f.png", 90, 500, 16 },   // Mid Gain L
    { R::sliderContinuous, 13, -1, "EAR_825Q/round_knob_90f.png", 90, 490, 176 },   // Mid Gain R
    { R::sliderDiscrete, 14, -1, "EAR_825Q/triangle_knob_5f.png", 5, 573, 45 },   // High Mid Freq L
    { R::sliderDiscrete, 15, -1, "EAR_825Q/triangle_knob_5f.png", 5, 566, 205 },   // High Mid Freq R
    { R::sliderContinuous, 16, -1, "EAR_825Q/round_knob_90f.png", 90, 677, 16 },   // High Mid Gain L
    { R::sliderContinuous, 17, -1, "EAR_825Q/round_knob_90f.png", 90, 670, 176 },   // High Mid Gain R
    { R::sliderDiscrete, 18, -1, "EAR_825Q/triangle_knob2_4f.png", 4, 755, 45 },   // High Freq L
    { R::sliderDiscrete, 19, -1, "EAR_825Q/triangle_knob2_4f.png", 4, 751, 205 },   // High Freq R
    { R::sliderContinuous, 20, -1, "EAR_825Q/round_knob_90f.png", 90, 856, 16 },   // High Gain L
    { R::sliderContinuous, 21, -1, "EAR_825Q/round_knob_90f.png", 90, 852, 176 },   // High Gain R
};

const std::vector<PanelLinkRow> linkRows = {
    { L::button, 0, 1 },
    { L::slider, 2, 3 },
    { L::slider, 4, 5 },
    { L::slider, 6, 7 },
    { L::slider, 8, 9 },
    { L::slider, 10, 11 },
    { L::slider, 12, 13 },
    { L::slider, 14, 15 },
    { L::slider, 16, 17 },
    { L::slider, 18, 19 },
    { L::slider, 20, 21 },
};
}

EAR_825Q::EAR_825Q (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "EAR_825Q/ear_825q_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

EAR_825Q::~EAR_825Q()
{
    removeLinkListeners();
}

void EAR_825Q::resized()
{
    sheet.place();
}
