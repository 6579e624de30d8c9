#include "FA_TMEQ.h"

#include "Indicator.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

constexpr int bypassControl = 24;
constexpr size_t lampWidget = 49;   // after the 49 controls

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "FA_TMEQ/knob_17f.png", 17, 59, 10 },   // Input Left
    { R::switchCustom, 1, -1, "FA_TMEQ/switch_2f.png", 0, 10, 60 },   // Lo Cut On Left
    { R::sliderDiscrete, 2, -1, "FA_TMEQ/knob_11f.png", 11, 58, 87 },   // Lo Cut Freq Left
    { R::sliderDiscrete, 3, -1, "FA_TMEQ/knob_17f.png", 17, 59, 161 },   // Input Right
    { R::switchCustom, 4, -1, "FA_TMEQ/switch_2f.png", 0, 10, 204 },   // Lo Cut On Right
    { R::sliderDiscrete, 5, -1, "FA_TMEQ/knob_11f.png", 11, 58, 235 },   // Lo Cut Freq Right
    { R::sliderDiscrete, 6, -1, "FA_TMEQ/knob_19f.png", 19, 185, 10 },   // Lo Boost Gain Left
    { R::switchCustom, 7, -1, "FA_TMEQ/switch_2f.png", 0, 150, 60 },   // Lo Boost Range Left
    { R::switchCustom, 8, -1, "FA_TMEQ/switch_2f.png", 0, 240, 60 },   // Lo Boost On Left
    { R::sliderDiscrete, 9, -1, "FA_TMEQ/knob_17f.png", 17, 184, 87 },   // Lo Boost Freq Left
    { R::sliderDiscrete, 10, -1, "FA_TMEQ/knob_19f.png", 19, 185, 161 },   // Lo Boost Gain Right
    { R::switchCustom, 11, -1, "FA_TMEQ/switch_2f.png", 0, 150, 203 },   // Lo Boost Range Right
    { R::switchCustom, 12, -1, "FA_TMEQ/switch_2f.png", 0, 240, 203 },   // Lo Boost On Right
    { R::sliderDiscrete, 13, -1, "FA_TMEQ/knob_17f.png", 17, 184, 235 },   // Lo Boost Freq Right
    { R::sliderDiscrete, 14, -1, "FA_TMEQ/knob_19f.png", 19, 327, 10 },   // Lo Mid Gain Left
    { R::switchCustom, 15, -1, "FA_TMEQ/switch_2f.png", 0, 290, 60 },   // Lo Mid B/C Left
    { R::switchDiscrete, 16, -1, "FA_TMEQ/switch_3f.png", 3, 278, 14 },   // Lo Mid Q Left
    { R::switchCustom, 17, -1, "FA_TMEQ/switch_2f.png", 0, 382, 60 },   // Lo Mid On Left
    { R::sliderDiscrete, 18, -1, "FA_TMEQ/knob_17f.png", 17, 329, 87 },   // Lo Mid Freq Left
    { R::sliderDiscrete, 19, -1, "FA_TMEQ/knob_19f.png", 19, 327, 161 },   // Lo Mid Gain Right
    { R::switchCustom, 20, -1, "FA_TMEQ/switch_2f.png", 0, 290, 203 },   // Lo Mid B/C Right
    { R::switchDiscrete, 21, -1, "FA_TMEQ/switch_3f.png", 3, 278, 157 },   // Lo Mid Q Right
    { R::switchCustom, 22, -1, "FA_TMEQ/switch_2f.png", 0, 382, 203 },   // Lo Mid On Right
    { R::sliderDiscrete, 23, -1, "FA_TMEQ/knob_17f.png", 17, 329, 235 },   // Lo Mid Freq Right
    { R::switchCustom, 24, -1, "FA_TMEQ/switch_2f.png", 0, 460, 60 },   // Bypass
    { R::sliderDiscrete, 25, -1, "FA_TMEQ/knob_19f.png", 19, 569, 10 },   // Hi Mid Gain Left
    { R::switchCustom, 26, -1, "FA_TMEQ/switch_2f.png", 0, 532, 60 },   // Hi Mid B/C Left
    { R::switchDiscrete, 27, -1, "FA_TMEQ/switch_3f.png", 3, 634, 13 },   // Hi Mid Q Left
    { R::switchCustom, 28, -1, "FA_TMEQ/switch_2f.png", 0, 624, 60 },   // Hi Mid On Left
    { R::sliderDiscrete, 29, -1, "FA_TMEQ/knob_17f.png", 17, 571, 87 },   // Hi Mid Freq Left
    { R::sliderDiscrete, 30, -1, "FA_TMEQ/knob_19f.png", 19, 569, 161 },   // Hi Mid Gain Right
    { R::switchCustom, 31, -1, "FA_TMEQ/switch_2f.png", 0, 532, 203 },   // Hi Mid B/C Right
    { R::switchDiscrete, 32, -1, "FA_TMEQ/switch_3f.png", 3, 637, 158 },   // Hi Mid Q Right
    { R::switchCustom, 33, -1, "FA_TMEQ/switch_2f.png", 0, 624, 203 },   // Hi Mid On Right
    { R::sliderDiscrete, 34, -1, "FA_TMEQ/knob_17f.png", 17, 571, 235 },   // Hi Mid Freq Right
    { R::sliderDiscrete, 35, -1, "FA_TMEQ/knob_19f.png", 19, 713, 10 },   // Hi Boost Gain Left
    { R::switchCustom, 36, -1, "FA_TMEQ/switch_2f.png", 0, 679, 60 },   // Hi Boost Range Left
    { R::switchCustom, 37, -1, "FA_TMEQ/switch_2f.png", 0, 770, 60 },   // Hi Boost On Left
    { R::sliderDiscrete, 38, -1, "FA_TMEQ/knob_17f.png", 17, 715, 87 },   // Hi Boost Freq Left
    { R::sliderDiscrete, 39, -1, "FA_TMEQ/knob_19f.png", 19, 713, 161 },   // Hi Boost Gain Right
    { R::switchCustom, 40, -1, "FA_TMEQ/switch_2f.png", 0, 679, 203 },   // Hi Boost Range Right
    { R::switchCustom, 41, -1, "FA_TMEQ/switch_2f.png", 0, 770, 203 },   // Hi Boost On Right
    { R::sliderDiscrete, 42, -1, "FA_TMEQ/knob_17f.png", 17, 715, 235 },   // Hi Boost Freq Right
    { R::sliderDiscrete, 43, -1, "FA_TMEQ/knob_17f.png", 17, 839, 10 },   // Output Left
    { R::switchCustom, 44, -1, "FA_TMEQ/switch_2f.png", 0, 910, 61 },   // Hi Cut On Left
    { R::sliderDiscrete, 45, -1, "FA_TMEQ/knob_11f.png", 11, 838, 87 },   // Hi Cut Freq Left
    { R::sliderDiscrete, 46, -1, "FA_TMEQ/knob_17f.png", 17, 839, 161 },   // Output Right
    { R::switchCustom, 47, -1, "FA_TMEQ/switch_2f.png", 0, 910, 204 },   // Hi Cut On Right
    { R::sliderDiscrete, 48, -1, "FA_TMEQ/knob_11f.png", 11, 838, 235 },   // Hi Cut Freq Right
    { R::indicator, -1, 0, "FA_TMEQ/red_light_2f.png", 2, 460, 87 },   // in-circuit lamp below Bypass, driven by Bypass
};

const std::vector<PanelLinkRow> linkRows = {
    { L::button, 1, 4 },
    { L::button, 7, 11 },
    { L::button, 8, 12 },
    { L::button, 15, 20 },
    { L::button, 17, 22 },
    { L::button, 26, 31 },
    { L::button, 28, 33 },
    { L::button, 36, 40 },
    { L::button, 37, 41 },
    { L::button, 44, 47 },
    { L::slider, 0, 3 },
    { L::slider, 2, 5 },
    { L::slider, 6, 10 },
    { L::slider, 9, 13 },
    { L::slider, 14, 19 },
    { L::slider, 16, 21 },
    { L::slider, 18, 23 },
    { L::slider, 25, 30 },
    { L::slider, 27, 32 },
    { L::slider, 29, 34 },
    { L::slider, 35, 39 },
    { L::slider, 38, 42 },
    { L::slider, 43, 46 },
    { L::slider, 45, 48 },
};
}

FA_TMEQ::FA_TMEQ (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "FA_TMEQ/fairman_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    bypass().addListener (this);
    showBypass();
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

FA_TMEQ::~FA_TMEQ()
{
    bypass().removeListener (this);
    removeLinkListeners();
}

void FA_TMEQ::resized()
{
    sheet.place();
}

juce::Button& FA_TMEQ::bypass() const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (bypassControl));
}

void FA_TMEQ::showBypass()
{
    sheet.get<Indicator> (lampWidget).setLevel (MeterRules::inCircuitLamp (bypass().getToggleState()));
}

void FA_TMEQ::buttonClicked (juce::Button* button)
{
    if (button == &bypass())
        showBypass();
    EquipComp::buttonClicked (button);
}
