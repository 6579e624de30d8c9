#include "RND_MBP.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 19, 121 },   // Gain Left
    { R::sliderContinuous, 1, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 52, 48 },   // Attack Left
    { R::switchCustom, 2, -1, "RND_MBP/rnd_mbp_button_yellow_2f.png", 0, 68, 131 },   // Feed F/B Left
    { R::sliderContinuous, 3, -1, "RND_MBP/rnd_mbp_knob_red_90f.png", 90, 55, 179 },   // Threshold Left
    { R::sliderContinuous, 4, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 96, 121 },   // Blend Left
    { R::switchCustom, 5, -1, "RND_MBP/rnd_mbp_button_yellow_2f.png", 0, 130, 60 },   // Rms/Peak Left
    { R::switchCustom, 6, -1, "RND_MBP/rnd_mbp_button_green_2f.png", 0, 160, 60 },   // Comp In Left
    { R::sliderContinuous, 7, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 159, 121 },   // Texture Left
    { R::sliderContinuous, 8, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 202, 48 },   // Release Left
    { R::switchDiscrete, 9, -1, "RND_MBP/rnd_mbp_button_silk_3f.png", 3, 211, 131 },   // Silk Left
    { R::sliderContinuous, 10, -1, "RND_MBP/rnd_mbp_knob_red_90f.png", 90, 204, 179 },   // Ratio Left
    { R::sliderContinuous, 11, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 247, 121 },   // Limit Left
    { R::switchCustom, 12, -1, "RND_MBP/rnd_mbp_button_red_2f.png", 0, 289, 185 },   // Link
    { R::sliderContinuous, 13, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 309, 121 },   // Gain Right
    { R::sliderContinuous, 14, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 340, 48 },   // Attack Right
    { R::switchCustom, 15, -1, "RND_MBP/rnd_mbp_button_yellow_2f.png", 0, 354, 131 },   // Feed F/B Right
    { R::sliderContinuous, 16, -1, "RND_MBP/rnd_mbp_knob_red_90f.png", 90, 342, 179 },   // Threshold Right
    { R::sliderContinuous, 17, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 382, 121 },   // Blend Right
    { R::switchCustom, 18, -1, "RND_MBP/rnd_mbp_button_yellow_2f.png", 0, 416, 60 },   // Rms/Peak Right
    { R::switchCustom, 19, -1, "RND_MBP/rnd_mbp_button_green_2f.png", 0, 446, 60 },   // Comp In Right
    { R::sliderContinuous, 20, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 445, 120 },   // Texture Right
    { R::sliderContinuous, 21, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 487, 48 },   // Release Right
    { R::switchDiscrete, 22, -1, "RND_MBP/rnd_mbp_button_silk_3f.png", 3, 497, 131 },   // Silk Right
    { R::sliderContinuous, 23, -1, "RND_MBP/rnd_mbp_knob_red_90f.png", 90, 490, 179 },   // Ratio Right
    { R::sliderContinuous, 24, -1, "RND_MBP/rnd_mbp_knob_white_90f.png", 90, 533, 121 },   // Limit Right
    { R::switchCustom, 25, -1, "RND_MBP/rnd_mbp_button_yellow_2f.png", 0, 562, 190 },   // SFE To Comp
    { R::switchCustom, 26, -1, "RND_MBP/rnd_mbp_button_green_2f.png", 0, 604, 133 },   // Depth In
    { R::sliderDiscrete, 27, -1, "RND_MBP/rnd_mbp_knob_black_4f.png", 4, 609, 52 },   // Depth EQ
    { R::sliderContinuous, 28, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 607, 174 },   // Depth
    { R::switchCustom, 29, -1, "RND_MBP/rnd_mbp_button_blue_2f.png", 0, 638, 133 },   // Depth EQ In
    { R::switchCustom, 30, -1, "RND_MBP/rnd_mbp_button_green_2f.png", 0, 673, 133 },   // Width In
    { R::sliderDiscrete, 31, -1, "RND_MBP/rnd_mbp_knob_black_4f.png", 4, 687, 53 },   // Width EQ
    { R::sliderContinuous, 32, -1, "RND_MBP/rnd_mbp_knob_black_90f.png", 90, 678, 175 },   // Width
    { R::switchCustom, 33, -1, "RND_MBP/rnd_mbp_button_blue_2f.png", 0, 706, 133 },   // Width EQ In
    { R::indicator, -1, 0, "RND_MBP/rnd_mbp_reduction_17f.png", 17, 760, 91 },
    { R::indicator, -1, 1, "RND_MBP/rnd_mbp_meter_17f.png", 17, 775, 90 },
    { R::indicator, -1, 2, "RND_MBP/rnd_mbp_reduction_17f.png", 17, 830, 91 },
    { R::indicator, -1, 3, "RND_MBP/rnd_mbp_meter_17f.png", 17, 845, 90 },
};

constexpr int stripFrames = 17;
}

RND_MBP::RND_MBP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_MBP/rnd_mbp_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return MeterRules::segmentMaskOfLowBits (meterReading (i), stripFrames); });
}

RND_MBP::~RND_MBP() = default;

void RND_MBP::resized()
{
    sheet.place();
}

void RND_MBP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::segmentMaskOfLowBits (meterReading (i), stripFrames); });
}
