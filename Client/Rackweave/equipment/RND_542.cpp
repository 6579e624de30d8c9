#include "RND_542.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Every meter is a nine-frame segment strip.
constexpr int meterFrames = 9;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_542/knob_red.png", 91, 33, 81 },   // Trim L
    { R::sliderContinuous, 1, -1, "RND_542/knob_blue.png", 91, 143, 81 },   // Saturation L
    { R::switchCustom, 2, -1, "RND_542/button_white.png", 0, 209, 56 },   // IPS L
    { R::sliderContinuous, 3, -1, "RND_542/knob_blue.png", 91, 253, 81 },   // Blend L
    { R::switchDiscrete, 4, -1, "RND_542/button_silk_3f.png", 3, 332, 55 },   // Silk L
    { R::sliderContinuous, 5, -1, "RND_542/knob_white.png", 91, 363, 81 },   // Texture L
    { R::sliderContinuous, 6, -1, "RND_542/knob_red.png", 91, 522, 81 },   // Trim R
    { R::sliderContinuous, 7, -1, "RND_542/knob_blue.png", 91, 632, 81 },   // Saturation R
    { R::switchCustom, 8, -1, "RND_542/button_white.png", 0, 698, 56 },   // IPS R
    { R::sliderContinuous, 9, -1, "RND_542/knob_blue.png", 91, 742, 81 },   // Blend R
    { R::switchDiscrete, 10, -1, "RND_542/button_silk_3f.png", 3, 821, 55 },   // Silk R
    { R::sliderContinuous, 11, -1, "RND_542/knob_white.png", 91, 852, 81 },   // Texture R
    { R::switchCustom, 12, -1, "RND_542/button_green.png", 0, 109, 55 },   // Tape Effect L
    { R::switchCustom, 13, -1, "RND_542/button_green.png", 0, 599, 55 },   // Tape Effect R
    { R::indicator, -1, 0, "RND_542/meter_9f.png", 9, 94, 19 },   // left meter A
    { R::indicator, -1, 1, "RND_542/meter_9f.png", 9, 246, 19 },   // left meter B
    { R::indicator, -1, 2, "RND_542/meter_9f.png", 9, 583, 19 },   // right meter A
    { R::indicator, -1, 3, "RND_542/meter_9f.png", 9, 735, 19 },   // right meter B
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 6 },
    { L::slider, 1, 7 },
    { L::slider, 3, 9 },
    { L::slider, 5, 11 },
    { L::slider, 4, 10 },
    { L::button, 2, 8 },
    { L::button, 12, 13 },
};

// Each Tape Effect switch goes in after its channel's other controls.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17 };
}

RND_542::RND_542 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_542/rnd_542_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

RND_542::~RND_542()
{
    removeLinkListeners();
}

void RND_542::resized()
{
    sheet.place();
}

void RND_542::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::segmentMaskOfLowBits (meterReading (i), meterFrames); });
}
