/*
 * Sets out a compressor/limiter panel whose widgets come from a table, plus one help button kept
 * outside it. Because that button is no table row, the constructor, resized and the destructor
 * handle it separately from sheet. Clicks arrive in buttonClicked, which opens a web page for the
 * help button and then passes the click on to EquipComp. Meter levels travel from meterLevel
 * through sheet to the two indicator rows.
 */
#include "MA_VAMU.h"

#include "Session.h"
#include "WebPageOpener.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Parameter numbers match row positions up to 7 and then run one ahead, since 8 has no row: Bypass
// Right is parameter 14 but sits at position 13. The links below use parameter numbers, so the 11
// in { 2, 11 } means Recovery Right, not the Threshold Right row at position 11.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "MA_VAMU/vamu_switch_stack.png", 0, 101, 131 },    // Bypass Left
    { R::switchCustom, 1, -1, "MA_VAMU/vamu_switch_stack.png", 0, 237, 100 },    // Limit/Compress Left
    { R::sliderDiscrete, 2, -1, "MA_VAMU/vamu_knob_5f.png", 5, 286, 45 },        // Recovery Left
    { R::sliderContinuous, 3, -1, "MA_VAMU/vamu_knob_90f.png", 90, 286, 106 },   // Threshold Left
    { R::sliderContinuous, 4, -1, "MA_VAMU/vamu_knob_90f.png", 90, 358, 45 },    // Output Left
    { R::sliderContinuous, 5, -1, "MA_VAMU/vamu_knob_90f.png", 90, 358, 106 },   // Attack Left
    { R::sliderContinuous, 6, -1, "MA_VAMU/vamu_knob_90f.png", 90, 429, 45 },    // Dual Input
    { R::switchCustom, 7, -1, "MA_VAMU/vamu_switch_stack2.png", 0, 436, 104 },   // Link
    // Parameter 8 is not used by this unit.
    { R::sliderContinuous, 9, -1, "MA_VAMU/vamu_knob_90f.png", 90, 501, 45 },    // Output Right
    { R::sliderContinuous, 10, -1, "MA_VAMU/vamu_knob_90f.png", 90, 501, 106 },  // Attack Right
    { R::sliderDiscrete, 11, -1, "MA_VAMU/vamu_knob_5f.png", 5, 573, 45 },       // Recovery Right
    { R::sliderContinuous, 12, -1, "MA_VAMU/vamu_knob_90f.png", 90, 573, 106 },  // Threshold Right
    { R::switchCustom, 13, -1, "MA_VAMU/vamu_switch_stack.png", 0, 654, 99 },    // Limit/Compress Right
    { R::switchCustom, 14, -1, "MA_VAMU/vamu_switch_stack.png", 0, 792, 132 },   // Bypass Right
    { R::indicator, -1, 0, "MA_VAMU/vamu_meter_90f.png", 90, 66, 2 },
    { R::indicator, -1, 1, "MA_VAMU/vamu_meter_90f.png", 90, 675, 2 },
};

// Dual Input and Link move with nothing.
const std::vector<PanelLinkRow> linkRows = {
    { L::button, 0, 14 }, { L::button, 1, 13 }, { L::slider, 2, 11 },
    { L::slider, 3, 12 }, { L::slider, 4, 9 },  { L::slider, 5, 10 },
};
}

MA_VAMU::MA_VAMU (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MA_VAMU/vamu_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();

    helpButton.setButtonText ("?");
    helpButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xA9A9A900));
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0C0C0C00));
    helpButton.addListener (this);
    // Added after the sheet's widgets, so it lies in front of them wherever they overlap.
    addAndMakeVisible (helpButton);
}

MA_VAMU::~MA_VAMU()
{
    removeLinkListeners();
    helpButton.removeListener (this);
}

void MA_VAMU::resized()
{
    sheet.place();
    // The button has no row for sheet.place() to read, so its bounds are fixed here, in the
    // panel's own coordinates.
    helpButton.setBounds (440, 137, 18, 18);
    helpButton.setTooltip ("Compression\nLink Tips");
}

void MA_VAMU::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

void MA_VAMU::buttonClicked (juce::Button* button)
{
    if (button == &helpButton)
        WebPageOpener::open (getSession().getUserSettings().getValue (WebPageOpener::settingName ("product", "MA_VAMU")));
    // Reached for the help button too; without this call the override would keep the other
    // buttons' clicks from the base class.
    EquipComp::buttonClicked (button);
}
