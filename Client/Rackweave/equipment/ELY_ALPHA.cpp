#include "ELY_ALPHA.h"

#include "MeterReading.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in: the left side
// (0 to 20), the shared switches (21 to 23), the right side (24 to 44), the
// two segment meters and the two lamps.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 20, 12 },   // Threshold Left
    { R::sliderContinuous, 1, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 24, 116 },   // EQ Gain Left
    { R::switchCustom, 2, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 38, 253 },   // Direct Left
    { R::switchCustom, 3, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 85, 56 },   // Feed Fwd Left
    { R::switchCustom, 4, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 87, 149 },   // EQ On Left
    { R::sliderContinuous, 5, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 67, 208 },   // Mix Left
    { R::sliderContinuous, 6, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 119, 12 },   // Attack Left
    { R::sliderContinuous, 7, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 123, 116 },   // EQ Freq Left
    { R::switchCustom, 8, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 137, 253 },   // Compressed Left
    { R::switchCustom, 9, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 184, 56 },   // Attack Auto Left
    { R::switchCustom, 10, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 187, 149 },   // EQ x10 Left
    { R::sliderContinuous, 11, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 167, 208 },   // Gain Left
    { R::sliderContinuous, 12, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 216, 12 },   // Release Left
    { R::sliderContinuous, 13, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 219, 116 },   // SC Gain Left
    { R::switchCustom, 14, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 235, 253 },   // Trans Left
    { R::switchCustom, 15, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 281, 56 },   // Release Auto Left
    { R::switchCustom, 16, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 283, 149 },   // SC On Left
    { R::sliderContinuous, 17, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 263, 208 },   // Soft Clip Left
    { R::sliderContinuous, 18, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 310, 12 },   // Ratio Left
    { R::sliderContinuous, 19, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 313, 116 },   // SC Freq Left
    { R::switchCustom, 20, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 328, 253 },   // Soft Clip On Left
    { R::switchCustom, 21, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 411, 253 },   // Mid Side
    { R::switchCustom, 22, -1, "ELY_ALPHA/alpha_button_blue_2f.png", 0, 466, 253 },   // Active
    { R::switchCustom, 23, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 521, 253 },   // Link
    { R::sliderContinuous, 24, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 575, 12 },   // Threshold Right
    { R::sliderContinuous, 25, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 578, 116 },   // EQ Gain Right
    { R::switchCustom, 26, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 593, 253 },   // Direct Right
    { R::switchCustom, 27, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 640, 56 },   // Feed Fwd Right
    { R::switchCustom, 28, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 642, 149 },   // EQ On Right
    { R::sliderContinuous, 29, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 622, 208 },   // Mix Right
    { R::sliderContinuous, 30, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 674, 12 },   // Attack Right
    { R::sliderContinuous, 31, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 677, 116 },   // EQ Freq Right
    { R::switchCustom, 32, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 693, 253 },   // Compressed Right
    { R::switchCustom, 33, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 740, 56 },   // Attack Auto Right
    { R::switchCustom, 34, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 743, 149 },   // EQ x10 Right
    { R::sliderContinuous, 35, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 722, 208 },   // Gain Right
    { R::sliderContinuous, 36, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 770, 12 },   // Release Right
    { R::sliderContinuous, 37, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 772, 116 },   // SC Gain Right
    { R::switchCustom, 38, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 790, 253 },   // Trans Right
    { R::switchCustom, 39, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 836, 56 },   // Release Auto Right
    { R::switchCustom, 40, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 838, 149 },   // SC On Right
    { R::sliderContinuous, 41, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 818, 208 },   // Soft Clip Right
    { R::sliderContinuous, 42, -1, "ELY_ALPHA/alpha_knob1_90f.png", 90, 865, 12 },   // Ratio Right
    { R::sliderContinuous, 43, -1, "ELY_ALPHA/alpha_knob2_90f.png", 90, 867, 116 },   // SC Freq Right
    { R::switchCustom, 44, -1, "ELY_ALPHA/alpha_button_white_2f.png", 0, 884, 253 },   // Soft Clip On Right
    { R::indicator, -1, 0, "ELY_ALPHA/alpha_meter_left_17f.png", 17, 388, 42 },
    { R::indicator, -1, 1, "ELY_ALPHA/alpha_meter_right_17f.png", 17, 504, 42 },
    { R::indicator, -1, 2, "ELY_ALPHA/alpha_led.png", 2, 448, 33 },
    { R::indicator, -1, 3, "ELY_ALPHA/alpha_led.png", 2, 482, 33 },
};

// Each control of the left side with its twin on the right.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 24 },
    { L::slider, 1, 25 },
    { L::button, 2, 26 },
    { L::button, 3, 27 },
    { L::button, 4, 28 },
    { L::slider, 5, 29 },
    { L::slider, 6, 30 },
    { L::slider, 7, 31 },
    { L::button, 8, 32 },
    { L::button, 9, 33 },
    { L::button, 10, 34 },
    { L::slider, 11, 35 },
    { L::slider, 12, 36 },
    { L::slider, 13, 37 },
    { L::button, 14, 38 },
    { L::button, 15, 39 },
    { L::button, 16, 40 },
    { L::slider, 17, 41 },
    { L::slider, 18, 42 },
    { L::slider, 19, 43 },
    { L::button, 20, 44 },
};

constexpr int segmentMeters = 2;   // meters 0 and 1 come as masks, 2 and 3 as lamp levels
constexpr int segmentFrames = 17;
}

ELY_ALPHA::ELY_ALPHA (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ELY_ALPHA/alpha_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

ELY_ALPHA::~ELY_ALPHA()
{
    removeLinkListeners();
}

void ELY_ALPHA::resized()
{
    sheet.place();
}

void ELY_ALPHA::updateMeters()
{
    // Each indicator repaints itself when its frame changes.
    sheet.showReadings ([this] (int i) {
        return i < segmentMeters ? MeterReading::levelFromMask (MeterReading::toMask (meterLevel (i)), segmentFrames)
                                 : meterLevel (i);
    });
}
