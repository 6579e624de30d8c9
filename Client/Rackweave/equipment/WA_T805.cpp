/*
 * Shows a two-channel panel of linked knobs with a row of lights for each channel. The constructor
 * adds the widgets, fills the link list and starts listening to it. The lights get no level there;
 * they are first set by updateMeters, which reads each meter value as a segment mask.
 */
#include "WA_T805.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Has to equal the frame count in the two lights rows below, as the mask is converted for that
// many frames.
constexpr int lightFrames = 5;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "WA_T805/knob_90f.png", 90, 39, 104 },   // Gain L
    { R::sliderContinuous, 1, -1, "WA_T805/knob_90f.png", 90, 150, 104 },   // Bias L
    { R::sliderContinuous, 2, -1, "WA_T805/knob_90f.png", 90, 268, 104 },   // HF L
    { R::sliderContinuous, 3, -1, "WA_T805/knob_90f.png", 90, 378, 104 },   // Out L
    { R::sliderContinuous, 4, -1, "WA_T805/knob_90f.png", 90, 507, 104 },   // Gain R
    { R::sliderContinuous, 5, -1, "WA_T805/knob_90f.png", 90, 618, 104 },   // Bias R
    { R::sliderContinuous, 6, -1, "WA_T805/knob_90f.png", 90, 737, 104 },   // HF R
    { R::sliderContinuous, 7, -1, "WA_T805/knob_90f.png", 90, 846, 104 },   // Out R
    { R::indicator, -1, 0, "WA_T805/lights_5f.png", 5, 202, 42 },   // Left lights
    { R::indicator, -1, 1, "WA_T805/lights_5f.png", 5, 670, 42 },   // Right lights
};

// Each left knob is paired with the one 4 further on, so Gain is 0 and 4 and Out is 3 and 7.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 4 },
    { L::slider, 1, 5 },
    { L::slider, 2, 6 },
    { L::slider, 3, 7 },
};
}

WA_T805::WA_T805 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "WA_T805/wa_t805_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

WA_T805::~WA_T805()
{
    // The linked knobs belong to the sheet, which still exists here but is gone once the members
    // are destroyed.
    removeLinkListeners();
}

void WA_T805::resized()
{
    sheet.place();
}

void WA_T805::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::segmentMask (meterReading (i), lightFrames); });
}
