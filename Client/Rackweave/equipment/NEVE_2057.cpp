/*
 * Lays out a five-knob equaliser panel from a table and lists its knobs for linking; the table
 * follows parameter numbers, not the panel, so its first row (Gain, x 715) is the rightmost knob.
 */
#include "NEVE_2057.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "NEVE_2057/neve_2057_knob1_90f.png", 90, 715, 34 },   // Gain
    { R::sliderDiscrete, 1, -1, "NEVE_2057/neve_2057_knob2_5f.png", 5, 374, 32 },   // Presence Freq
    { R::sliderContinuous, 2, -1, "NEVE_2057/neve_2057_knob1_90f.png", 90, 526, 34 },   // Presence Gain
    { R::sliderDiscrete, 3, -1, "NEVE_2057/neve_2057_knob3_4f.png", 4, 48, 28 },   // Low Freq
    { R::sliderContinuous, 4, -1, "NEVE_2057/neve_2057_knob1_90f.png", 90, 195, 34 },   // Low Shelf Gain
};
}

NEVE_2057::NEVE_2057 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "NEVE_2057/neve_2057_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

NEVE_2057::~NEVE_2057() = default;

void NEVE_2057::resized()
{
    sheet.place();
}

std::vector<juce::Slider*> NEVE_2057::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    // widgetForControl turns a parameter number into a widget index, and get is asked for a slider
    // there, which holds for all five rows. The pointers refer to the sheet's widgets, so they
    // must not be used after this panel is gone.
    for (size_t i = 0; i < 5; ++i)
        sliders.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl ((int) i)));
    return sliders;
}
