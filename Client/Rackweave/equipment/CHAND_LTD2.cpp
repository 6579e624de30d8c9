/*
 * Builds a one-meter panel from a table whose rows give a widget's kind, its control or meter
 * number (-1 where it has none), image, frame count and position. The constructor hands the rows
 * to the sheet, attaches its widgets and shows a first reading; updateMeters repeats only the
 * reading step. The two link methods look widgets up in the same sheet by control number.
 */
#include "CHAND_LTD2.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "CHAND_LTD2/ch_ltd2_switch_2f.png", 0, 78, 40 },   // Link
    { R::switchCustom, 1, -1, "CHAND_LTD2/ch_ltd2_switch_2f.png", 0, 275, 40 },   // Compress
    { R::sliderDiscrete, 2, -1, "CHAND_LTD2/ch_ltd2_knob2_21f.png", 21, 346, 47 },   // Gain
    { R::sliderDiscrete, 3, -1, "CHAND_LTD2/ch_ltd2_knob3_16f.png", 16, 431, 46 },   // Threshold
    { R::sliderDiscrete, 4, -1, "CHAND_LTD2/ch_ltd2_knob1_6f.png", 6, 508, 47 },   // Attack
    { R::sliderDiscrete, 5, -1, "CHAND_LTD2/ch_ltd2_knob1_6f.png", 6, 596, 47 },   // Release
    { R::indicator, -1, 0, "CHAND_LTD2/ch_ltd2_meter_90f.png", 90, 128, 0 },
};
}

CHAND_LTD2::CHAND_LTD2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "CHAND_LTD2/ch_ltd2_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

CHAND_LTD2::~CHAND_LTD2() = default;

void CHAND_LTD2::resized()
{
    sheet.place();
}

void CHAND_LTD2::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

// The pointers are non-owning and lead to widgets reached through the sheet, so they must not be
// used after this panel is gone. Controls 2 to 5 are the sliderDiscrete rows, which fits the
// juce::Slider request.
std::vector<juce::Slider*> CHAND_LTD2::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    for (int control : { 2, 3, 4, 5 })
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    return list;
}

// Controls 0 and 1 must stay switch rows to fit the juce::Button request.
std::vector<juce::Button*> CHAND_LTD2::getLinkButtons()
{
    std::vector<juce::Button*> list;
    for (int control : { 0, 1 })
        list.push_back (&sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control)));
    return list;
}
