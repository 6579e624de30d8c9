/*
 * Shows a levelling amplifier panel and offers its knobs and switches for linking. The constructor
 * adds the table's widgets and sets the needle once, and updateMeters sets it again through the
 * same conversion. The link lists name widgets by row number, so reordering the table changes what
 * they return.
 */
#include "UA_LA2A.h"

namespace
{
using R = PanelSheetRow;

const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "UA_LA2A/la2a_switch_stack.png", 0, 90, 79 },     // Limit/Compress
    { R::sliderContinuous, 1, -1, "UA_LA2A/la2a_knob_90f.png", 90, 225, 51 },   // Gain
    { R::sliderContinuous, 2, -1, "UA_LA2A/la2a_knob_90f.png", 90, 605, 52 },   // Peak Reduction
    { R::sliderDiscrete, 3, -1, "UA_LA2A/la2a_knob_3f.png", 3, 732, 54 },       // Meter Select
    { R::switchCustom, 4, -1, "UA_LA2A/la2a_switch_stack.png", 0, 442, 126 },   // Link
    // "Meter Select" goes to the unit; the needle always shows reading 0.
    { R::indicator, -1, 0, "UA_LA2A/la2a_meter_180f.png", 180, 396, 70 },
};
}

UA_LA2A::UA_LA2A (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "UA_LA2A/la2a_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

UA_LA2A::~UA_LA2A() = default;

void UA_LA2A::resized()
{
    sheet.place();
}

void UA_LA2A::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

std::vector<juce::Slider*> UA_LA2A::getLinkSliders()
{
    // Rows 1 to 3 are the knobs; the two switches lie on either side of them, at 0 and 4.
    return { &sheet.get<juce::Slider> (1), &sheet.get<juce::Slider> (2), &sheet.get<juce::Slider> (3) };
}

std::vector<juce::Button*> UA_LA2A::getLinkButtons()
{
    // The Link switch itself, row 4, is in the list next to Limit/Compress.
    return { &sheet.get<juce::Button> (0), &sheet.get<juce::Button> (4) };
}
