/*
 * Shows a two-channel limiter panel and couples the left knobs to the right ones. The constructor
 * adds the table's widgets, sets both needles, and only then builds the link list and starts
 * listening to it; the destructor stops the listening. Meter updates turn each reading into a
 * needle level with the same conversion as the first one.
 */
#include "UA_2_1176.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "UA_2_1176/knob_90f.png", 90, 51, 63 },   // Attack L
    { R::sliderContinuous, 1, -1, "UA_2_1176/knob_90f.png", 90, 51, 180 },   // Input L
    { R::sliderContinuous, 2, -1, "UA_2_1176/knob_90f.png", 90, 146, 63 },   // Release L
    { R::sliderContinuous, 3, -1, "UA_2_1176/knob_90f.png", 90, 146, 180 },   // Output L
    { R::sliderDiscrete, 4, -1, "UA_2_1176/knob_2f.png", 2, 335, 180 },   // Meter Sel L
    { R::sliderDiscrete, 5, -1, "UA_2_1176/knob_6f.png", 6, 240, 180 },   // Ratio L
    { R::switchCustom, 6, -1, "UA_2_1176/switch_2f.png", 0, 454, 160 },   // Link
    { R::sliderContinuous, 7, -1, "UA_2_1176/knob_90f.png", 90, 555, 63 },   // Attack R
    { R::sliderContinuous, 8, -1, "UA_2_1176/knob_90f.png", 90, 555, 180 },   // Input R
    { R::sliderContinuous, 9, -1, "UA_2_1176/knob_90f.png", 90, 650, 63 },   // Release R
    { R::sliderContinuous, 10, -1, "UA_2_1176/knob_90f.png", 90, 650, 180 },   // Output R
    { R::sliderDiscrete, 11, -1, "UA_2_1176/knob_2f.png", 2, 839, 180 },   // Meter Sel R
    { R::sliderDiscrete, 12, -1, "UA_2_1176/knob_6f.png", 6, 744, 180 },   // Ratio R
    { R::indicator, -1, 0, "UA_2_1176/meter_90f.png", 90, 230, 36 },   // left meter
    { R::indicator, -1, 1, "UA_2_1176/meter_90f.png", 90, 734, 36 },   // right meter
};

// Partners lie 7 apart, not 6, because the Link switch takes number 6 between the channels: Attack
// is 0 and 7, Ratio 5 and 12.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 7 },
    { L::slider, 1, 8 },
    { L::slider, 2, 9 },
    { L::slider, 3, 10 },
    { L::slider, 4, 11 },
    { L::slider, 5, 12 },
};
}

UA_2_1176::UA_2_1176 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "UA_2_1176/background.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
    // The lists must be filled before addLinkListeners, which has nothing to listen to until then.
    // There are slider rows only, so no button pair is added.
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

UA_2_1176::~UA_2_1176()
{
    // Has to happen in this body: the sheet and its sliders are destroyed right after it, before
    // the base class is.
    removeLinkListeners();
}

void UA_2_1176::resized()
{
    sheet.place();
}

void UA_2_1176::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
