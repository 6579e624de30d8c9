#include "ELY_XMAX.h"

#include "Indicator.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Widget number of meter A: the fourteen controls come first.
constexpr size_t firstMeter = 14;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "ELY_XMAX/knob_90f.png", 90, 25, 24 },   // ThreshLow
    { R::sliderContinuous, 1, -1, "ELY_XMAX/knob_90f.png", 90, 116, 24 },   // ThreshMid
    { R::sliderContinuous, 2, -1, "ELY_XMAX/knob_90f.png", 90, 207, 24 },   // ThreshSide
    { R::sliderContinuous, 3, -1, "ELY_XMAX/knob_90f.png", 90, 25, 100 },   // ControlFreq
    { R::sliderContinuous, 4, -1, "ELY_XMAX/knob_90f.png", 90, 118, 100 },   // ControlTime
    { R::sliderContinuous, 5, -1, "ELY_XMAX/knob_90f.png", 90, 207, 102 },   // ControlLink
    { R::switchCustom, 6, -1, "ELY_XMAX/button_2f.png", 0, 314, 71 },   // Punch
    { R::switchCustom, 7, -1, "ELY_XMAX/button_2f.png", 0, 365, 71 },   // LowMo
    { R::sliderContinuous, 8, -1, "ELY_XMAX/knob_90f.png", 90, 680, 26 },   // GainLow
    { R::sliderContinuous, 9, -1, "ELY_XMAX/knob_90f.png", 90, 770, 26 },   // GainMid
    { R::sliderContinuous, 10, -1, "ELY_XMAX/knob_90f.png", 90, 858, 26 },   // GainSide
    { R::sliderContinuous, 11, -1, "ELY_XMAX/knob_90f.png", 90, 680, 101 },   // ShapeTone
    { R::sliderContinuous, 12, -1, "ELY_XMAX/knob_90f.png", 90, 773, 100 },   // ShapeClip
    { R::sliderContinuous, 13, -1, "ELY_XMAX/knob_90f.png", 90, 858, 103 },   // ShapeLevel
    { R::indicator, -1, 0, "ELY_XMAX/meter_red_8f.png", 8, 520, 70 },   // meter A
    { R::indicator, -1, 1, "ELY_XMAX/meter_red_8f.png", 8, 520, 95 },   // meter B
    { R::indicator, -1, 2, "ELY_XMAX/meter_red_8f.png", 8, 578, 70 },   // meter C
    { R::indicator, -1, 3, "ELY_XMAX/meter_yellow_8f.png", 8, 578, 95 },   // meter D
    { R::indicator, -1, 4, "ELY_XMAX/meter_3f.png", 3, 642, 70 },   // meter E
    { R::indicator, -1, 5, "ELY_XMAX/meter_3f.png", 3, 642, 95 },   // meter F
};
}

ELY_XMAX::ELY_XMAX (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ELY_XMAX/xmax_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

ELY_XMAX::~ELY_XMAX() = default;

void ELY_XMAX::resized()
{
    sheet.place();
}

void ELY_XMAX::updateMeters()
{
    // Meters A to D (eight frames) weigh bits 0 to 7, E and F (three frames) bits 0 to 2.
    for (size_t w = firstMeter; w < sheet.size(); ++w)
    {
        auto& meter = sheet.get<Indicator> (w);
        const int segments = meter.getNumFrames() == 8 ? 8 : 3;
        meter.setLevel (MeterRules::segmentMaskOfLowBits (meterReading (meter.getMeterIndex()), segments + 1));
    }
}
