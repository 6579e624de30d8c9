#include "LOOP_SA.h"

#include "Indicator.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Widget number of the left orange lamp: the twelve controls come first.
constexpr size_t firstLamp = 12;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "LOOP_SA/knob_90f.png", 90, 70, 43 },   // Drive Left
    { R::switchCustom, 1, -1, "LOOP_SA/switch_2f.png", 0, 155, 86 },   // Process Left
    { R::switchCustom, 2, -1, "LOOP_SA/switch_2f.png", 0, 205, 86 },   // Lo Safe Left
    { R::switchCustom, 3, -1, "LOOP_SA/switch_2f.png", 0, 244, 86 },   // Hi Smooth Left
    { R::sliderContinuous, 4, -1, "LOOP_SA/knob_90f.png", 90, 290, 43 },   // Dry Left
    { R::sliderContinuous, 5, -1, "LOOP_SA/knob_90f.png", 90, 383, 43 },   // Wet Left
    { R::sliderContinuous, 6, -1, "LOOP_SA/knob_90f.png", 90, 478, 43 },   // Drive Right
    { R::switchCustom, 7, -1, "LOOP_SA/switch_2f.png", 0, 563, 86 },   // Process Right
    { R::switchCustom, 8, -1, "LOOP_SA/switch_2f.png", 0, 613, 86 },   // Lo Safe Right
    { R::switchCustom, 9, -1, "LOOP_SA/switch_2f.png", 0, 652, 86 },   // Hi Smooth Right
    { R::sliderContinuous, 10, -1, "LOOP_SA/knob_90f.png", 90, 698, 43 },   // Dry Right
    { R::sliderContinuous, 11, -1, "LOOP_SA/knob_90f.png", 90, 791, 43 },   // Wet Right
    { R::indicator, -1, 0, "LOOP_SA/orange_light_2f.png", 2, 167, 56 },   // Left orange lamp
    { R::indicator, -1, 1, "LOOP_SA/red_light_2f.png", 2, 167, 40 },   // Left red lamp
    { R::indicator, -1, 2, "LOOP_SA/orange_light_2f.png", 2, 574, 56 },   // Right orange lamp
    { R::indicator, -1, 3, "LOOP_SA/red_light_2f.png", 2, 574, 40 },   // Right red lamp
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 6 },
    { L::slider, 4, 10 },
    { L::slider, 5, 11 },
    { L::button, 1, 7 },
    { L::button, 2, 8 },
    { L::button, 3, 9 },
};
}

LOOP_SA::LOOP_SA (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "LOOP_SA/loop_sa_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

LOOP_SA::~LOOP_SA()
{
    removeLinkListeners();
}

void LOOP_SA::resized()
{
    sheet.place();
}

void LOOP_SA::updateMeters()
{
    for (size_t w = firstLamp; w < sheet.size(); ++w)
    {
        auto& lamp = sheet.get<Indicator> (w);
        const int frame = MeterRules::lampThreshold (meterReading (lamp.getMeterIndex()), lamp.getNumFrames());
        lamp.setLevel (MeterRules::levelOfFrame (frame, lamp.getNumFrames()));
    }
}
