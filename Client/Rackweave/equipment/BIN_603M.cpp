/*
 * Builds an echo unit's panel from one row table, adding the widgets in table order and tying two
 * of its switches into a radio group. The constructor leaves the meter alone; updateMeters()
 * passes it a segment mask and not a level.
 */
#include "BIN_603M.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Must equal the frame count in the meter's row, 21, since the mask is computed for that many
// segments.
constexpr int meterFrames = 21;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "BIN_603M/button_2f.png", 0, 138, 35 },   // Playhead 1
    { R::switchCustom, 1, -1, "BIN_603M/button_2f.png", 0, 184, 35 },   // Playhead 2
    { R::switchCustom, 2, -1, "BIN_603M/button_2f.png", 0, 231, 35 },   // Playhead 3
    { R::switchCustom, 3, -1, "BIN_603M/button_2f.png", 0, 278, 35 },   // Playhead 4
    { R::switchCustom, 4, -1, "BIN_603M/button_2f.png", 0, 395, 175 },   // Echo
    { R::switchCustom, 5, -1, "BIN_603M/button_2f.png", 0, 476, 175 },   // Rec
    { R::sliderContinuous, 6, -1, "BIN_603M/knob_90f.png", 90, 569, 35 },   // Input Level
    { R::sliderContinuous, 7, -1, "BIN_603M/knob_90f.png", 90, 569, 196 },   // Length
    { R::sliderContinuous, 8, -1, "BIN_603M/knob_90f.png", 90, 789, 35 },   // Speed
    { R::sliderContinuous, 9, -1, "BIN_603M/knob_90f.png", 90, 791, 196 },   // EQ
    { R::indicator, -1, 0, "BIN_603M/meter_21f.png", 21, 706, 65 },   // Meter
};
}

BIN_603M::BIN_603M (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "BIN_603M/background.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // Widgets 4 and 5 are Echo and Rec; the playhead switches, 0 to 3, are left out of the group.
    assignRadioGroup ({ &sheet.get<juce::Button> (4), &sheet.get<juce::Button> (5) }, 0);
}

BIN_603M::~BIN_603M() = default;

void BIN_603M::resized()
{
    sheet.place();
}

void BIN_603M::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::segmentMask (meterReading (i), meterFrames); });
}
