/*
 * Builds a panel of five knobs and a meter from a table, plus a text button outside the sheet that
 * opens a web page. Because the button is not a table row, this class itself adds it, positions it
 * and handles its clicks.
 */
#include "LG_AR1.h"

#include "Session.h"
#include "WebPageOpener.h"

namespace
{
using R = PanelSheetRow;

const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "LG_AR1/lg_ar1_knob1_90f.png", 90, 152, 40 },   // first large knob
    { R::sliderContinuous, 1, -1, "LG_AR1/lg_ar1_knob1_90f.png", 90, 273, 40 },   // second large knob
    { R::sliderContinuous, 2, -1, "LG_AR1/lg_ar1_knob2_90f.png", 90, 566, 21 },   // upper right knob
    { R::sliderContinuous, 3, -1, "LG_AR1/lg_ar1_knob2_90f.png", 90, 566, 102 },  // lower right knob
    { R::sliderDiscrete, 4, -1, "LG_AR1/lg_ar1_knob3_12f.png", 12, 660, 45 },     // stepped knob
    { R::indicator, -1, 0, "LG_AR1/lg_ar1_meter_90f.png", 90, 382, 5 },
};
}

LG_AR1::LG_AR1 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "LG_AR1/lg_ar1_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    buyButton.addListener (this);
    buyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF610000));
    addAndMakeVisible (buyButton);
}

LG_AR1::~LG_AR1()
{
    buyButton.removeListener (this);
}

void LG_AR1::resized()
{
    sheet.place();
    // sheet.place() is given only the table's widgets, so the button needs its own bounds.
    buyButton.setBounds (840, 75, 45, 20);
}

void LG_AR1::updateMeters()
{
    // The constructor shows no reading, so the meter gets its first one here.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

// The address is looked up on each click, so a changed setting applies without rebuilding the
// panel.
void LG_AR1::buttonClicked (juce::Button* button)
{
    if (button == &buyButton)
        WebPageOpener::open (getSession().getUserSettings().getValue (WebPageOpener::settingName ("maker", "LG_AR1")));
    // Every click goes on to the base class, including one on buyButton.
    EquipComp::buttonClicked (button);
}
