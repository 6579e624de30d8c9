#include "FR_315.h"

#include "MeterRules.h"
#include "RGBIndicator.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "FR_315/knob_small_6f_left.png", 6, 23, 25 },   // HPF Left
    { R::sliderDiscrete, 1, -1, "FR_315/knob_small_6f_left.png", 6, 23, 175 },   // HPF Right
    { R::sliderDiscrete, 2, -1, "FR_315/knob_small_6f_left.png", 6, 85, 26 },   // LPF Left
    { R::sliderDiscrete, 3, -1, "FR_315/knob_small_6f_left.png", 6, 85, 175 },   // LPF Right
    { R::sliderDiscrete, 4, -1, "FR_315/knob_small_11f_1.png", 11, 156, 16 },   // Lo Q Left
    { R::sliderDiscrete, 5, -1, "FR_315/knob_med_11f.png", 11, 152, 86 },   // Lo Freq Left
    { R::sliderDiscrete, 6, -1, "FR_315/knob_small_11f_1.png", 11, 156, 170 },   // Lo Q Right
    { R::sliderDiscrete, 7, -1, "FR_315/knob_med_11f.png", 11, 152, 241 },   // Lo Freq Right
    { R::switchCustom, 8, -1, "FR_315/button_yellow.png", 0, 228, 253 },   // Lo Range
    { R::sliderContinuous, 9, -1, "FR_315/knob_large_90f.png", 90, 225, 17 },   // Lo Gain Left
    { R::sliderContinuous, 10, -1, "FR_315/knob_large_90f.png", 90, 225, 171 },   // Lo Gain Right
    { R::switchCustom, 11, -1, "FR_315/button_yellow.png", 0, 250, 253 },   // Lo Shelf
    { R::sliderDiscrete, 12, -1, "FR_315/knob_small_11f_1.png", 11, 324, 16 },   // Lo Mid Q Left
    { R::sliderDiscrete, 13, -1, "FR_315/knob_med_11f.png", 11, 320, 86 },   // Lo Mid Freq Left
    { R::sliderDiscrete, 14, -1, "FR_315/knob_small_11f_1.png", 11, 324, 170 },   // Lo Mid Q Right
    { R::sliderDiscrete, 15, -1, "FR_315/knob_med_11f.png", 11, 320, 241 },   // Lo Mid Freq Right
    { R::switchCustom, 16, -1, "FR_315/button_yellow.png", 0, 406, 253 },   // Lo Mid Range
    { R::sliderContinuous, 17, -1, "FR_315/knob_large_90f.png", 90, 393, 17 },   // Lo Mid Gain Left
    { R::sliderContinuous, 18, -1, "FR_315/knob_large_90f.png", 90, 393, 171 },   // Lo Mid Gain Right
    { R::sliderDiscrete, 19, -1, "FR_315/knob_small_11f_1.png", 11, 492, 16 },   // Hi Mid Q Left
    { R::sliderDiscrete, 20, -1, "FR_315/knob_med_11f.png", 11, 488, 86 },   // Hi Mid Freq Left
    { R::sliderDiscrete, 21, -1, "FR_315/knob_small_11f_1.png", 11, 492, 170 },   // Hi Mid Q Right
    { R::sliderDiscrete, 22, -1, "FR_315/knob_med_11f.png", 11, 488, 241 },   // Hi Mid Freq Right
    { R::switchCustom, 23, -1, "FR_315/button_yellow.png", 0, 576, 253 },   // Hi Mid Range
    { R::sliderContinuous, 24, -1, "FR_315/knob_large_90f.png", 90, 561, 17 },   // Hi Mid Gain Left
    { R::sliderContinuous, 25, -1, "FR_315/knob_large_90f.png", 90, 561, 171 },   // Hi Mid Gain Right
    { R::sliderDiscrete, 26, -1, "FR_315/knob_small_11f_1.png", 11, 660, 16 },   // Hi Q Left
    { R::sliderDiscrete, 27, -1, "FR_315/knob_med_11f.png", 11, 656, 86 },   // Hi Freq Left
    { R::sliderDiscrete, 28, -1, "FR_315/knob_small_11f_1.png", 11, 660, 170 },   // Hi Q Right
    { R::sliderDiscrete, 29, -1, "FR_315/knob_med_11f.png", 11, 656, 241 },   // Hi Freq Right
    { R::sliderContinuous, 30, -1, "FR_315/knob_large_90f.png", 90, 728, 17 },   // Hi Gain Left
    { R::sliderContinuous, 31, -1, "FR_315/knob_large_90f.png", 90, 728, 171 },   // Hi Gain Right
    { R::switchCustom, 32, -1, "FR_315/button_yellow.png", 0, 744, 253 },   // Hi Shelf
    { R::switchCustom, 33, -1, "FR_315/button_red.png", 0, 808, 20 },   // Vari Left
    { R::sliderDiscrete, 34, -1, "FR_315/knob_small_6f_right.png", 6, 783, 96 },   // Coarse Left
    { R::switchCustom, 35, -1, "FR_315/button_red.png", 0, 808, 173 },   // Vari Right
    { R::sliderDiscrete, 36, -1, "FR_315/knob_small_6f_right.png", 6, 783, 249 },   // Coarse Right
    { R::sliderContinuous, 37, -1, "FR_315/knob_small_90f.png", 90, 845, 21 },   // Fine Left
    { R::sliderDiscrete, 38, -1, "FR_315/knob_small_11f_2.png", 11, 847, 93 },   // Med Left
    { R::sliderContinuous, 39, -1, "FR_315/knob_small_90f.png", 90, 846, 175 },   // Fine Right
    { R::sliderDiscrete, 40, -1, "FR_315/knob_small_11f_2.png", 11, 847, 246 },   // Med Right
    { R::rgbIndicator, -1, 0, "", 0, 81, 83, 12, 12 },   // upper lamp
    { R::rgbIndicator, -1, 1, "", 0, 81, 230, 12, 12 },   // lower lamp
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 1 },
    { L::slider, 2, 3 },
    { L::slider, 4, 6 },
    { L::slider, 5, 7 },
    { L::slider, 9, 10 },
    { L::slider, 12, 14 },
    { L::slider, 13, 15 },
    { L::slider, 17, 18 },
    { L::slider, 19, 21 },
    { L::slider, 20, 22 },
    { L::slider, 24, 25 },
    { L::slider, 26, 28 },
    { L::slider, 27, 29 },
    { L::slider, 30, 31 },
    { L::button, 33, 35 },
    { L::slider, 34, 36 },
    { L::slider, 37, 39 },
    { L::slider, 38, 40 },
};
}

FR_315::FR_315 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "FR_315/focusrite_315_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

FR_315::~FR_315()
{
    removeLinkListeners();
}

void FR_315::resized()
{
    sheet.place();
}

void FR_315::updateMeters()
{
    // Both lamps wait for this first update; each repaints when its colour changes.
    for (size_t w = 0; w < sheet.size(); ++w)
        if (auto* lamp = dynamic_cast<RGBIndicator*> (&sheet.component (w)))
            lamp->setColour (MeterRules::redWithFloor (meterReading (lamp->getMeterIndex())));
}
