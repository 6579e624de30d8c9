/*
 * Builds a two-channel panel in which the sheet supplies controls, bulbs and meters, while two
 * glow lamps are separate members laid over the bulbs. The constructor interleaves the two kinds,
 * shows the meters once and ties the channels together through link pairs. Later updates feed the
 * meters a segment mask and the glows an opacity, each from its own meter index. The destructor
 * drops the link listeners while the widgets still exist.
 */
#include "AS_XL305R.h"

#include "FillLEDIndicator.h"
#include "Indicator.h"
#include "LED.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Widget numbers of the bulbs and meters, after the 16 controls.
constexpr size_t upperBulb = 16;
constexpr size_t lowerBulb = 17;
// The meter rows read meters 2 and 3; the glow lamps are built with 0 and 1.
constexpr size_t upperMeter = 18;
constexpr size_t lowerMeter = 19;
// These constants are row positions in sheetRows, so inserting or moving a row there means
// changing them too.
constexpr int numControls = 16;

// Once metering runs a glow is never dimmer than this alpha.
constexpr uint8_t dimmestGlow = 102;

FillLEDDesc glowLook()
{
    FillLEDDesc d;
    d.shape = 1;
    d.width = 10;
    d.height = 10;
    d.colour = 0xFFE0001Bu;
    return d;
}

// Creation order of the sheet; the glow lamps are members of their own.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "AS_XL305R/knob_90f.png", 90, 129, 38 },   // Input L
    { R::sliderContinuous, 1, -1, "AS_XL305R/knob_90f.png", 90, 129, 154 },   // Input R
    { R::sliderContinuous, 2, -1, "AS_XL305R/knob_90f.png", 90, 208, 38 },   // Mix L
    { R::sliderContinuous, 3, -1, "AS_XL305R/knob_90f.png", 90, 208, 154 },   // Mix R
    { R::sliderContinuous, 4, -1, "AS_XL305R/knob_90f.png", 90, 286, 38 },   // LowFreq L
    { R::sliderContinuous, 5, -1, "AS_XL305R/knob_90f.png", 90, 286, 154 },   // LowFreq R
    { R::sliderContinuous, 6, -1, "AS_XL305R/knob_90f.png", 90, 363, 38 },   // LowMidFreq L
    { R::sliderContinuous, 7, -1, "AS_XL305R/knob_90f.png", 90, 363, 154 },   // LowMidFreq R
    { R::sliderContinuous, 8, -1, "AS_XL305R/knob_90f.png", 90, 442, 38 },   // HighMidFreq L
    { R::sliderContinuous, 9, -1, "AS_XL305R/knob_90f.png", 90, 442, 154 },   // HighMidFreq R
    { R::sliderContinuous, 10, -1, "AS_XL305R/knob_90f.png", 90, 517, 38 },   // HighFreq L
    { R::sliderContinuous, 11, -1, "AS_XL305R/knob_90f.png", 90, 517, 154 },   // HighFreq R
    { R::switchCustom, 12, -1, "AS_XL305R/switch_2f.png", 0, 605, 41 },   // Parallel L
    { R::switchCustom, 13, -1, "AS_XL305R/switch_2f.png", 0, 605, 157 },   // Parallel R
    { R::switchCustom, 14, -1, "AS_XL305R/button_2f.png", 0, 684, 39 },   // Mono Drive
    { R::switchCustom, 15, -1, "AS_XL305R/button_2f.png", 0, 684, 153 },   // Mono Return
    { R::led, -1, -1, "AS_XL305R/red_bulb_2f.png", 0, 94, 49 },   // Upper bulb
    { R::led, -1, -1, "AS_XL305R/red_bulb_2f.png", 0, 94, 165 },   // Lower bulb
    { R::indicator, -1, 2, "AS_XL305R/meter_9f.png", 9, 780, 91 },   // Upper meter
    { R::indicator, -1, 3, "AS_XL305R/meter_9f.png", 9, 780, 144 },   // Lower meter
};

// Pairs each left control with its right twin; Mono Drive (14) and Mono Return (15) are not a pair
// and stay out of the list.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 1 },
    { L::slider, 2, 3 },
    { L::slider, 4, 5 },
    { L::slider, 6, 7 },
    { L::slider, 8, 9 },
    { L::slider, 10, 11 },
    { L::button, 12, 13 },
};
}

AS_XL305R::AS_XL305R (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "AS_XL305R/xl305r_bg.jpg"),
      glowDesc (glowLook()),
      sheet (s.getParameterStore(), params, sheetRows),
      upperGlow (0, &glowDesc),
      lowerGlow (1, &glowDesc)
{
    std::vector<int> controls;
    for (int w = 0; w < numControls; ++w)
        controls.push_back (w);
    // The sheet is added in three passes so that each glow enters just before its bulb: widgets 0
    // to 15, upper glow, 16, lower glow, then 17 to 19.
    sheet.addTo (*this, controls);
    addAndMakeVisible (upperGlow);
    sheet.addTo (*this, { (int) upperBulb });
    addAndMakeVisible (lowerGlow);
    sheet.addTo (*this, { (int) lowerBulb, (int) upperMeter, (int) lowerMeter });

    for (size_t w : { upperBulb, lowerBulb })
    {
        sheet.get<LED> (w).setState (false);
        sheet.get<LED> (w).setAlpha (0.9f);
    }
    for (auto* glow : { &upperGlow, &lowerGlow })
    {
        // Fully transparent until the first updateMeters(), since showMeters() below does not
        // touch the glows.
        glow->setAlphaByte (0);
        glow->repaint();
    }
    // Each glow lies over its bulb.
    upperGlow.setAlwaysOnTop (true);
    // Needed because each glow was added before its bulb and would otherwise be drawn beneath it.
    lowerGlow.setAlwaysOnTop (true);
    showMeters();
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

AS_XL305R::~AS_XL305R()
{
    removeLinkListeners();
}

void AS_XL305R::resized()
{
    sheet.place();
    // Offset by 8 and 9 from the bulb's corner: 94, 49 gives 102, 58, and the lower 94, 165 gives
    // 102, 174.
    upperGlow.setBounds (102, 58, glowDesc.width, glowDesc.height);
    lowerGlow.setBounds (102, 174, glowDesc.width, glowDesc.height);
}

void AS_XL305R::showMeters()
{
    for (size_t w : { upperMeter, lowerMeter })
    {
        auto& meter = sheet.get<Indicator> (w);
        meter.setLevel (MeterRules::segmentMask (meterReading (meter.getMeterIndex()), meter.getNumFrames()));
    }
}

void AS_XL305R::updateMeters()
{
    showMeters();
    // The floor of 102 out of 255 keeps a glow at 40 percent opacity even on the lowest reading.
    for (auto* glow : { &upperGlow, &lowerGlow })
        glow->setAlphaByte (MeterRules::alphaWithFloor (meterReading (glow->getMeterIndex()), dimmestGlow));
}
