#include "MAS_MEA2.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "MAS_MEA2/knob_6f.png", 6, 31, 11 },   // Low Oct L
    { R::sliderDiscrete, 1, -1, "MAS_MEA2/knob_21f.png", 21, 19, 82 },   // Low Freq L
    { R::sliderDiscrete, 2, -1, "MAS_MEA2/knob_21f.png", 21, 19, 193 },   // Low Gain L
    { R::sliderDiscrete, 3, -1, "MAS_MEA2/knob_6f.png", 6, 139, 11 },   // Low Mid Oct L
    { R::sliderDiscrete, 4, -1, "MAS_MEA2/knob_21f.png", 21, 127, 82 },   // Low Mid Freq L
    { R::sliderDiscrete, 5, -1, "MAS_MEA2/knob_21f.png", 21, 127, 193 },   // Low Mid Gain L
    { R::sliderDiscrete, 6, -1, "MAS_MEA2/knob_6f.png", 6, 250, 11 },   // High Mid Oct L
    { R::sliderDiscrete, 7, -1, "MAS_MEA2/knob_21f.png", 21, 238, 82 },   // High Mid Freq L
    { R::sliderDiscrete, 8, -1, "MAS_MEA2/knob_21f.png", 21, 238, 193 },   // High Mid Gain L
    { R::sliderDiscrete, 9, -1, "MAS_MEA2/knob_6f.png", 6, 360, 11 },   // High Oct L
    { R::sliderDiscrete, 10, -1, "MAS_MEA2/knob_21f.png", 21, 350, 82 },   // High Freq L
    { R::sliderDiscrete, 11, -1, "MAS_MEA2/knob_21f.png", 21, 349, 193 },   // High Gain L
    { R::switchCustom, 12, -1, "MAS_MEA2/button_2f.png", 0, 438, 5 },   // Ch1 Enable
    { R::switchCustom, 13, -1, "MAS_MEA2/button_2f.png", 0, 473, 5 },   // Ch2 Enable
    { R::sliderDiscrete, 14, -1, "MAS_MEA2/knob_6f.png", 6, 529, 11 },   // Low Oct R
    { R::sliderDiscrete, 15, -1, "MAS_MEA2/knob_21f.png", 21, 517, 82 },   // Low Freq R
    { R::sliderDiscrete, 16, -1, "MAS_MEA2/knob_21f.png", 21, 517, 193 },   // Low Gain R
    { R::sliderDiscrete, 17, -1, "MAS_MEA2/knob_6f.png", 6, 639, 11 },   // Low Mid Oct R
    { R::sliderDiscrete, 18, -1, "MAS_MEA2/knob_21f.png", 21, 626, 82 },   // Low Mid Freq R
    { R::sliderDiscrete, 19, -1, "MAS_MEA2/knob_21f.png", 21, 627, 193 },   // Low Mid Gain R
    { R::sliderDiscrete, 20, -1, "MAS_MEA2/knob_6f.png", 6, 749, 11 },   // High Mid Oct R
    { R::sliderDiscrete, 21, -1, "MAS_MEA2/knob_21f.png", 21, 738, 82 },   // High Mid Freq R
    { R::sliderDiscrete, 22, -1, "MAS_MEA2/knob_21f.png", 21, 737, 193 },   // High Mid Gain R
    { R::sliderDiscrete, 23, -1, "MAS_MEA2/knob_6f.png", 6, 859, 11 },   // High Oct R
    { R::sliderDiscrete, 24, -1, "MAS_MEA2/knob_21f.png", 21, 850, 82 },   // High Freq R
    { R::sliderDiscrete, 25, -1, "MAS_MEA2/knob_21f.png", 21, 849, 193 },   // High Gain R
    { R::switchCustom, 26, -1, "MAS_MEA2/square_button_2f.png", 0, 453, 254 },   // MS Mode
    { R::sliderDiscrete, 27, -1, "MAS_MEA2/knob_spread_21f.png", 21, 445, 157 },   // Spread
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 14 },
    { L::slider, 1, 15 },
    { L::slider, 2, 16 },
    { L::slider, 3, 17 },
    { L::slider, 4, 18 },
    { L::slider, 5, 19 },
    { L::slider, 6, 20 },
    { L::slider, 7, 21 },
    { L::slider, 8, 22 },
    { L::slider, 9, 23 },
    { L::slider, 10, 24 },
    { L::slider, 11, 25 },
    { L::button, 12, 13 },
};
}

MAS_MEA2::MAS_MEA2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MAS_MEA2/mas_mea2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

MAS_MEA2::~MAS_MEA2()
{
    removeLinkListeners();
}

void MAS_MEA2::resized()
{
    sheet.place();
}
