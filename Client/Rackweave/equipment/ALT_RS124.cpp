/*
 * Builds a compressor panel of three knobs and a meter from a table. The sheet holds the widgets,
 * and layout, meter updates and the list of linkable sliders all go through it.
 */
#include "ALT_RS124.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "ALT_RS124/altec_rs124_knob1_90f.png", 90, 77, 76 },   // Volume
    { R::sliderContinuous, 1, -1, "ALT_RS124/altec_rs124_knob2_10f.png", 10, 225, 83 },   // Attack/Release
    { R::sliderDiscrete, 2, -1, "ALT_RS124/altec_rs124_knob3_6f.png", 6, 563, 80 },   // Output
    { R::indicator, -1, 0, "ALT_RS124/altec_rs124_meter_90f.png", 90, 358, 20 },
};
}

ALT_RS124::ALT_RS124 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ALT_RS124/altec_rs124_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

ALT_RS124::~ALT_RS124() = default;

void ALT_RS124::resized()
{
    sheet.place();
}

void ALT_RS124::updateMeters()
{
    // The sheet asks for levels by meter index; the one indicator row carries index 0.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

std::vector<juce::Slider*> ALT_RS124::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    // Widgets are fetched by their place in the sheet, so each control number is translated first.
    for (int control : { 0, 1, 2 })
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    return list;
}
