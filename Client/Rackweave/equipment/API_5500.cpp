#include "API_5500.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;
const char* const freqKnob = "API_5500/api5500_knob1_7f.png";
const char* const gainRing = "API_5500/api5500_knob2_11f.png";
const char* const rangeKnob = "API_5500/api5500_knob3_3f.png";
const char* const shelf = "API_5500/api5500_button.png";

const std::vector<PanelSheetRow> sheetRows = {
    // kind              control meter picture   frames x    y
    { R::sliderDiscrete, 0,      -1,   freqKnob,  7,     35,  73 },    // Lo Freq Left
    { R::sliderDiscrete, 1,      -1,   gainRing,  11,    12,  49 },    // Lo Gain Left
    { R::switchCustom,   2,      -1,   shelf,     0,     96,  39 },    // Lo Shelf Left
    { R::sliderDiscrete, 3,      -1,   freqKnob,  7,     142, 73 },    // Lo Mid Freq Left
    { R::sliderDiscrete, 4,      -1,   gainRing,  11,    119, 49 },    // Lo Mid Gain Left
    { R::sliderDiscrete, 5,      -1,   freqKnob,  7,     249, 73 },    // Hi Mid Freq Left
    { R::sliderDiscrete, 6,      -1,   gainRing,  11,    226, 49 },    // Hi Mid Gain Left
    { R::switchCustom,   7,      -1,   shelf,     0,     312, 39 },    // Hi Shelf Left
    { R::sliderDiscrete, 8,      -1,   freqKnob,  7,     356, 73 },    // Hi Freq Left
    { R::sliderDiscrete, 9,      -1,   gainRing,  11,    333, 49 },    // Hi Gain Left
    { R::sliderDiscrete, 10,     -1,   rangeKnob, 3,     431, 13 },    // Range Left
    { R::sliderDiscrete, 11,     -1,   rangeKnob, 3,     433, 120 },   // Range Right
    { R::sliderDiscrete, 12,     -1,   freqKnob,  7,     502, 73 },    // Lo Freq Right
    { R::sliderDiscrete, 13,     -1,   gainRing,  11,    479, 49 },    // Lo Gain Right
    { R::switchCustom,   14,     -1,   shelf,     0,     565, 39 },    // Lo Shelf Right
    { R::sliderDiscrete, 15,     -1,   freqKnob,  7,     609, 73 },    // Lo Mid Freq Right
    { R::sliderDiscrete, 16,     -1,   gainRing,  11,    586, 49 },    // Lo Mid Gain Right
    { R::sliderDiscrete, 17,     -1,   freqKnob,  7,     716, 73 },    // Hi Mid Freq Right
    { R::sliderDiscrete, 18,     -1,   gainRing,  11,    693, 49 },    // Hi Mid Gain Right
    { R::switchCustom,   19,     -1,   shelf,     0,     781, 39 },    // Hi Shelf Right
    { R::sliderDiscrete, 20,     -1,   freqKnob,  7,     823, 73 },    // Hi Freq Right
    { R::sliderDiscrete, 21,     -1,   gainRing,  11,    800, 49 },    // Hi Gain Right
};

// Within every band the gain ring goes in first, so that it lies beneath
// (and takes clicks around) its frequency knob.
const std::vector<int> addOrder = { 1, 0, 2, 4, 3, 6, 5, 7, 9, 8, 10, 11, 13, 12, 14, 16, 15, 18, 17, 19, 21, 20 };

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 1, 13 }, { L::slider, 0, 12 }, { L::button, 2, 14 }, { L::slider, 4, 16 },
    { L::slider, 3, 15 }, { L::slider, 6, 18 }, { L::slider, 5, 17 }, { L::button, 7, 19 },
    { L::slider, 9, 21 }, { L::slider, 8, 20 }, { L::slider, 10, 11 },
};
}

API_5500::API_5500 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "API_5500/api5500_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

API_5500::~API_5500()
{
    removeLinkListeners();
}

void API_5500::resized()
{
    sheet.place();
}
