#include "ETEC_DK.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "ETEC_DK/etec_knob_black_6f.png", 6, 85, 40 },   // Attack Left
    { R::sliderDiscrete, 1, -1, "ETEC_DK/etec_knob_grey_12f.png", 12, 174, 40 },   // Level Left
    { R::sliderDiscrete, 2, -1, "ETEC_DK/etec_knob_red_6f.png", 6, 258, 39 },   // Release Left
    { R::sliderDiscrete, 3, -1, "ETEC_DK/etec_knob_black_6f.png", 6, 495, 40 },   // Attack Right
    { R::sliderDiscrete, 4, -1, "ETEC_DK/etec_knob_grey_12f.png", 12, 581, 40 },   // Level Right
    { R::sliderDiscrete, 5, -1, "ETEC_DK/etec_knob_red_6f.png", 6, 664, 39 },   // Release Right
    { R::switchCustom, 6, -1, "ETEC_DK/etec_switch_2f.png", 0, 748, 57 },   // Limit
    { R::switchCustom, 7, -1, "ETEC_DK/etec_switch_2f.png", 0, 798, 57 },   // Power
    { R::indicator, -1, 0, "ETEC_DK/etec_meter_left_5f.png", 5, 340, 25 },
    { R::indicator, -1, 1, "ETEC_DK/etec_meter_right_5f.png", 5, 415, 25 },
};

constexpr int meterFrames = 5;

// Bits 0 to 3 of a reading light segments 1 to 4; the highest set one shows.
float segmentLevel (double reading)
{
    return MeterRules::segmentMaskOfLowBits (reading, meterFrames);
}

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 3 },
    { L::slider, 1, 4 },
    { L::slider, 2, 5 },
};
}

ETEC_DK::ETEC_DK (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ETEC_DK/etec_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return segmentLevel (meterReading (i)); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

ETEC_DK::~ETEC_DK()
{
    removeLinkListeners();
}

void ETEC_DK::resized()
{
    sheet.place();
}

void ETEC_DK::updateMeters()
{
    sheet.showReadings ([this] (int i) { return segmentLevel (meterReading (i)); });
}
