/*
 * Builds a compressor panel from one table of picture strips and feeds two meters whose readings
 * need different conversions. The sheet creates the widgets, the constructor adds them and
 * showReadings gives both meters their first level; later updates run through the same method. The
 * meters are reached by widget number, so the table's row order and the two constants have to
 * agree.
 */
#include "TEG_MAG2.h"

#include "Indicator.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Widget numbers of the meters, after the seven controls.
constexpr size_t digitalMeter = 7;
constexpr size_t needleMeter = 8;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "TEG_MAG2/knob_90f.png", 90, 75, 90 },   // Threshold
    { R::sliderDiscrete, 1, -1, "TEG_MAG2/knob_11f.png", 11, 137, 12 },   // Timing
    { R::sliderContinuous, 2, -1, "TEG_MAG2/knob_90f.png", 90, 205, 90 },   // Ratio
    { R::sliderContinuous, 3, -1, "TEG_MAG2/knob_90f.png", 90, 292, 12 },   // Makeup
    { R::sliderContinuous, 4, -1, "TEG_MAG2/knob_90f.png", 90, 378, 90 },   // Intensity
    { R::sliderDiscrete, 5, -1, "TEG_MAG2/knob_3f.png", 3, 442, 12 },   // Flux Mode
    { R::sliderContinuous, 6, -1, "TEG_MAG2/knob_90f.png", 90, 507, 90 },   // Output
    { R::indicator, -1, 0, "TEG_MAG2/meter_digital_11f.png", 11, 325, 100 },   // Digital meter
    { R::indicator, -1, 1, "TEG_MAG2/meter_90f.png", 90, 633, 16 },   // Needle meter
};
}

TEG_MAG2::TEG_MAG2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "TEG_MAG2/mag2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    showReadings();
}

TEG_MAG2::~TEG_MAG2() = default;

void TEG_MAG2::resized()
{
    sheet.place();
}

void TEG_MAG2::showReadings()
{
    // Each meter is set by hand because one conversion can't serve both: the digital one takes its
    // reading as a segment mask over its 11 frames, the needle as a plain level.
    auto& digital = sheet.get<Indicator> (digitalMeter);
    digital.setLevel (MeterRules::segmentMask (meterReading (digital.getMeterIndex()), digital.getNumFrames()));
    auto& needle = sheet.get<Indicator> (needleMeter);
    needle.setLevel (MeterRules::level (meterReading (needle.getMeterIndex())));
}

void TEG_MAG2::updateMeters()
{
    showReadings();
}
