#include "NEVE_33609N.h"

#include "Indicator.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "NEVE_33609N/neve33609n_knob1_23f.png", 23, 59, 42 },   // Limit Thresh L
    { R::sliderDiscrete, 1, -1, "NEVE_33609N/neve33609n_knob1_23f.png", 23, 59, 132 },   // Limit Thresh R
    { R::sliderDiscrete, 2, -1, "NEVE_33609N/neve33609n_knob2_6f.png", 6, 129, 43 },   // Limit Recovery L
    { R::sliderDiscrete, 3, -1, "NEVE_33609N/neve33609n_knob2_6f.png", 6, 129, 134 },   // Limit Recovery R
    { R::switchCustom, 4, -1, "NEVE_33609N/neve33609n_switch.png", 0, 189, 42 },   // Limit On L
    { R::switchCustom, 5, -1, "NEVE_33609N/neve33609n_switch.png", 0, 189, 133 },   // Limit On R
    { R::switchCustom, 6, -1, "NEVE_33609N/neve33609n_switch.png", 0, 212, 42 },   // Limit Attack L
    { R::switchCustom, 7, -1, "NEVE_33609N/neve33609n_switch.png", 0, 212, 133 },   // Limit Attack R
    { R::sliderDiscrete, 8, -1, "NEVE_33609N/neve33609n_knob3_16f.png", 16, 258, 42 },   // Comp Thresh L
    { R::sliderDiscrete, 9, -1, "NEVE_33609N/neve33609n_knob3_16f.png", 16, 258, 133 },   // Comp Thresh R
    { R::sliderDiscrete, 10, -1, "NEVE_33609N/neve33609n_knob2_6f.png", 6, 324, 42 },   // Comp Recovery L
    { R::sliderDiscrete, 11, -1, "NEVE_33609N/neve33609n_knob2_6f.png", 6, 324, 133 },   // Comp Recovery R
    { R::sliderDiscrete, 12, -1, "NEVE_33609N/neve33609n_knob4_11f.png", 11, 388, 42 },   // Comp Gain L
    { R::sliderDiscrete, 13, -1, "NEVE_33609N/neve33609n_knob4_11f.png", 11, 388, 133 },   // Comp Gain R
    { R::sliderDiscrete, 14, -1, "NEVE_33609N/neve33609n_knob5_5f.png", 5, 457, 43 },   // Comp Ratio L
    { R::sliderDiscrete, 15, -1, "NEVE_33609N/neve33609n_knob5_5f.png", 5, 457, 134 },   // Comp Ratio R
    { R::switchCustom, 16, -1, "NEVE_33609N/neve33609n_switch.png", 0, 513, 42 },   // Comp On L
    { R::switchCustom, 17, -1, "NEVE_33609N/neve33609n_switch.png", 0, 513, 133 },   // Comp On R
    { R::switchCustom, 18, -1, "NEVE_33609N/neve33609n_switch.png", 0, 543, 42 },   // Comp Attack L
    { R::switchCustom, 19, -1, "NEVE_33609N/neve33609n_switch.png", 0, 543, 133 },   // Comp Attack R
    { R::switchCustom, 20, -1, "NEVE_33609N/neve33609n_switch.png", 0, 577, 38 },   // Bypass L
    { R::switchCustom, 21, -1, "NEVE_33609N/neve33609n_switch.png", 0, 577, 130 },   // Bypass R
    { R::switchCustom, 22, -1, "NEVE_33609N/neve33609n_switch.png", 0, 609, 38 },   // Stereo/Mono
    { R::indicator, -1, 0, "NEVE_33609N/neve33609n_meter_120f.png", 120, 655, 43 },
    { R::indicator, -1, 1, "NEVE_33609N/neve33609n_meter_120f.png", 120, 752, 78 },
    // Lamp pairs for "Bypass L", "Bypass R" and "Stereo/Mono": driven by the
    // switches, never by readings.
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 596, 43 },
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 596, 61 },
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 596, 135 },
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 596, 153 },
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 628, 43 },
    { R::indicator, -1, -1, "NEVE_33609N/neve33609n_led.png", 2, 628, 61 },
};

constexpr size_t firstLamp = 25;   // 23 controls and two meters come first
constexpr int lampSwitches[] = { 20, 21, 22 };   // Bypass L, Bypass R, Stereo/Mono

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 1 },
    { L::slider, 2, 3 },
    { L::button, 4, 5 },
    { L::button, 6, 7 },
    { L::slider, 8, 9 },
    { L::slider, 10, 11 },
    { L::slider, 12, 13 },
    { L::slider, 14, 15 },
    { L::button, 16, 17 },
    { L::button, 18, 19 },
    { L::button, 20, 21 },
};
}

NEVE_33609N::NEVE_33609N (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "NEVE_33609N/neve33609n_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    updateLamps();
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
    for (int control : lampSwitches)
        switchFor (control).addListener (this);
}

NEVE_33609N::~NEVE_33609N()
{
    for (int control : lampSwitches)
        switchFor (control).removeListener (this);
    removeLinkListeners();
}

juce::Button& NEVE_33609N::switchFor (int control) const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control));
}

void NEVE_33609N::updateLamps()
{
    for (size_t pair = 0; pair < std::size (lampSwitches); ++pair)
    {
        const bool on = switchFor (lampSwitches[pair]).getToggleState();
        auto& lit = sheet.get<Indicator> (firstLamp + 2 * pair);
        auto& dark = sheet.get<Indicator> (firstLamp + 2 * pair + 1);
        lit.setLevel (on ? 1.0f : 0.0f);
        dark.setLevel (on ? 0.0f : 1.0f);
        lit.repaint();
        dark.repaint();
    }
}

void NEVE_33609N::buttonClicked (juce::Button* button)
{
    for (int control : lampSwitches)
        if (button == &switchFor (control))
            updateLamps();
    EquipComp::buttonClicked (button);
}

void NEVE_33609N::resized()
{
    sheet.place();
}

void NEVE_33609N::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
