/*
 * Builds a two-sided panel from a row table and ties the left knobs to the right ones through link
 * pairs. The constructor adds the widgets, shows the meters once and registers the pairs; the
 * destructor takes the link listeners off again. Later readings come in through updateMeters,
 * which hands meterLevel values to the indicators unchanged.
 */
#include "PYE_LIM.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "PYE_LIM/pye_lim_knob1_90f.png", 90, 101, 46 },   // Noise Thresh Left
    { R::sliderDiscrete, 1, -1, "PYE_LIM/pye_lim_knob2_6f.png", 6, 100, 136 },   // Decay Time Left
    { R::sliderDiscrete, 2, -1, "PYE_LIM/pye_lim_knob3_21f.png", 21, 178, 44 },   // Threshold Left
    { R::sliderDiscrete, 3, -1, "PYE_LIM/pye_lim_knob4_5f.png", 5, 178, 135 },   // Ratio Left
    { R::switchCustom, 4, -1, "PYE_LIM/pye_lim_link.png", 0, 430, 103 },   // Link
    { R::sliderContinuous, 5, -1, "PYE_LIM/pye_lim_knob1_90f.png", 90, 661, 46 },   // Noise Thresh Right
    { R::sliderDiscrete, 6, -1, "PYE_LIM/pye_lim_knob2_6f.png", 6, 660, 136 },   // Decay Time Right
    { R::sliderDiscrete, 7, -1, "PYE_LIM/pye_lim_knob3_21f.png", 21, 738, 44 },   // Threshold Right
    { R::sliderDiscrete, 8, -1, "PYE_LIM/pye_lim_knob4_5f.png", 5, 738, 135 },   // Ratio Right
    { R::indicator, -1, 0, "PYE_LIM/pye_lim_meter_90f.png", 90, 262, 24 },
    { R::indicator, -1, 1, "PYE_LIM/pye_lim_meter_90f.png", 90, 480, 24 },
};

// Left control n pairs with n + 5, as in 2 with 7. Control 4, the unit's own Link switch, lies
// between the sides and is in no pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 5 },
    { L::slider, 1, 6 },
    { L::slider, 2, 7 },
    { L::slider, 3, 8 },
};
}

PYE_LIM::PYE_LIM (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "PYE_LIM/pye_lim_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    // Pairs go in first: addLinkListeners takes no arguments and relies on what is stored by then.
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

PYE_LIM::~PYE_LIM()
{
    // Done here because the knobs in sheet still exist until this body ends.
    removeLinkListeners();
}

void PYE_LIM::resized()
{
    sheet.place();
}

void PYE_LIM::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
