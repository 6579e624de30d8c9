/*
 * Builds a panel from tables: sheetRows describes each knob and the meter, linkRows pairs the left
 * and right knobs, and addOrder sets the order in which they join the panel. The constructor makes
 * the widgets, adds them, then ties the pairs through the base class's link lists. Afterwards
 * resized() places the widgets and updateMeters() feeds the meter.
 */
#include "GYRAF_G24.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "GYRAF_G24/knob_large_90f.png", 90, 60, 11 },   // Threshold L
    { R::sliderContinuous, 1, -1, "GYRAF_G24/knob_large_90f.png", 90, 60, 120 },   // Threshold R
    { R::sliderContinuous, 2, -1, "GYRAF_G24/knob_large_90f.png", 90, 145, 11 },   // Ratio L
    { R::sliderContinuous, 3, -1, "GYRAF_G24/knob_large_90f.png", 90, 145, 120 },   // Ratio R
    { R::sliderContinuous, 4, -1, "GYRAF_G24/knob_large_90f.png", 90, 234, 11 },   // Attack L
    { R::sliderContinuous, 5, -1, "GYRAF_G24/knob_large_90f.png", 90, 234, 120 },   // Attack R
    { R::sliderContinuous, 6, -1, "GYRAF_G24/knob_large_90f.png", 90, 321, 11 },   // Release L
    { R::sliderContinuous, 7, -1, "GYRAF_G24/knob_large_90f.png", 90, 321, 120 },   // Release R
    { R::sliderContinuous, 8, -1, "GYRAF_G24/knob_large_90f.png", 90, 408, 11 },   // Feed L
    { R::sliderContinuous, 9, -1, "GYRAF_G24/knob_large_90f.png", 90, 408, 120 },   // Feed R
    { R::sliderContinuous, 10, -1, "GYRAF_G24/knob_large_90f.png", 90, 490, 11 },   // Elliptic L
    { R::sliderContinuous, 11, -1, "GYRAF_G24/knob_large_90f.png", 90, 490, 120 },   // Elliptic R
    { R::sliderContinuous, 12, -1, "GYRAF_G24/knob_small_90f.png", 90, 842, 140 },   // Control
    { R::sliderContinuous, 13, -1, "GYRAF_G24/knob_large_90f.png", 90, 588, 11 },   // Emphasis
    { R::sliderContinuous, 14, -1, "GYRAF_G24/knob_large_90f.png", 90, 588, 120 },   // Output
    { R::sliderDiscrete, 15, -1, "GYRAF_G24/knob_small_3f.png", 3, 840, 24 },   // Bypass
    { R::indicator, -1, 0, "GYRAF_G24/meter_90f.png", 90, 676, 24 },   // Meter
};

// Each row pairs a left control with its right one, such as Threshold 0 with 1. Controls 12 to 15
// serve both channels and so have no partner.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 1 },
    { L::slider, 2, 3 },
    { L::slider, 4, 5 },
    { L::slider, 6, 7 },
    { L::slider, 8, 9 },
    { L::slider, 10, 11 },
};

// Control goes in after Bypass.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12, 16 };
}

GYRAF_G24::GYRAF_G24 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "GYRAF_G24/gyraf_g24_interface_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // addOrder holds row positions and names each of the 17 rows once; 12 sits between 15 and 16.
    sheet.addTo (*this, addOrder);
    // The pairs must be in the link lists before addLinkListeners() runs. Every row is a slider
    // pair, so no button pairs come from here.
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

GYRAF_G24::~GYRAF_G24()
{
    // Done here because sheet, which owns the linked knobs, is destroyed before the base class
    // destructor runs.
    removeLinkListeners();
}

void GYRAF_G24::resized()
{
    sheet.place();
}

void GYRAF_G24::updateMeters()
{
    // The lambda turns a raw reading into a meter level; the indicator row asks for reading 0.
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
