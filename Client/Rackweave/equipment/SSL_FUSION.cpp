#include "SSL_FUSION.h"

namespace
{
using R = PanelSheetRow;
const char* const inSwitch = "SSL_FUSION/fusion_in.png";
const char* const blackKnob = "SSL_FUSION/fusion_black_90f.png";
const char* const greenKnob = "SSL_FUSION/fusion_green_90f.png";
const char* const orangeKnob = "SSL_FUSION/fusion_orange_90f.png";
const char* const blueKnob = "SSL_FUSION/fusion_blue_90f.png";
const char* const lampPicture = "SSL_FUSION/ssl_green_led.png";

// Creation order. Insert and Pre EQ are bound but never added or placed.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture                              frames x    y
    { R::sliderContinuous, 0,      -1,   blackKnob,                           90,    42,  52 },    // Input Trim
    { R::sliderDiscrete,   1,      -1,   "SSL_FUSION/fusion_black_4f.png",    4,     49,  150 },   // HPF
    { R::sliderContinuous, 2,      -1,   greenKnob,                           90,    129, 82 },    // Drive
    { R::switchCustom,     3,      -1,   inSwitch,                            0,     160, 150 },   // Vintage Drive
    { R::sliderContinuous, 4,      -1,   greenKnob,                           90,    193, 82 },    // Density
    { R::sliderContinuous, 5,      -1,   "SSL_FUSION/fusion_purple_90f.png",  90,    263, 115 },   // Low Gain
    { R::sliderDiscrete,   6,      -1,   "SSL_FUSION/fusion_purple_4f.png",   4,     282, 29 },    // Low Freq
    { R::switchCustom,     7,      -1,   inSwitch,                            0,     318, 150 },   // EQ
    { R::sliderDiscrete,   8,      -1,   "SSL_FUSION/fusion_pink_4f.png",     4,     352, 29 },    // High Freq
    { R::sliderContinuous, 9,      -1,   "SSL_FUSION/fusion_pink_90f.png",    90,    371, 115 },   // High Gain
    { R::sliderContinuous, 10,     -1,   orangeKnob,                          90,    441, 82 },    // Threshold
    { R::switchCustom,     11,     -1,   inSwitch,                            0,     475, 150 },   // Compressor
    { R::sliderContinuous, 12,     -1,   orangeKnob,                          90,    508, 82 },    // X-Over
    { R::sliderContinuous, 13,     -1,   blueKnob,                            90,    587, 82 },    // Space
    { R::switchCustom,     14,     -1,   inSwitch,                            0,     627, 150 },   // Stereo
    { R::sliderContinuous, 15,     -1,   blueKnob,                            90,    660, 82 },    // Width
    { R::switchCustom,     16,     -1,   "SSL_FUSION/fusion_transformer.png", 0,     700, 150 },   // Transformer
    { R::sliderContinuous, 17,     -1,   blackKnob,                           90,    733, 76 },    // Output Trim
    { R::switchCustom,     18,     -1,   "SSL_FUSION/fusion_insert.png",      0,     0,   0, 0, 0, false },   // Insert
    { R::switchCustom,     19,     -1,   "SSL_FUSION/fusion_preeq.png",       0,     0,   0, 0, 0, false },   // Pre EQ
};

// The Vintage Drive switch goes in before the Drive knob; the two faceless switches never go in.
const std::vector<int> controlAddOrder = { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 };

constexpr int segments = 15;

// Fifteen plain segments down each bar: the bottom one shows bit 0, the top
// bit 14; the lower seven are green, the upper eight red. Unlit segments are
// invisible.
FillBitMapDesc barLayoutDesc()
{
    FillBitMapDesc d;
    d.count = segments;
    d.shape = 0;
    d.width = 16;
    d.height = 4;
    d.x = 6;
    d.y = 1;
    d.spacing = 7.0f;
    d.horizontal = false;
    d.reversed = false;
    d.offColour = 0x00000000u;
    for (int bit = 0; bit < segments; ++bit)
        d.onColours.push_back (bit <= 6 ? 0xFF60A229u : 0xFFDC2718u);
    return d;
}

FillLEDDesc lampLayoutDesc()
{
    FillLEDDesc d;
    d.shape = 0;
    d.width = 13;
    d.height = 7;
    d.colour = 0xFF34B95Cu;
    return d;
}

// Bars are one segment wide across and fifteen spacings along.
const juce::Rectangle<int> barABounds { 824, 23, 16, 105 };
const juce::Rectangle<int> barBBounds { 849, 23, 16, 105 };
const juce::Rectangle<int> overlayABounds { 132, 35, 13, 7 };
const juce::Rectangle<int> overlayBBounds { 443, 34, 13, 7 };
const juce::Point<int> lampAPosition { 131, 35 };
const juce::Point<int> lampBPosition { 442, 34 };

// The lamps stay lit, dimmed under their overlays.
constexpr float lampOpacity = 0.4f;
}

SSL_FUSION::SSL_FUSION (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SSL_FUSION/fusion_bg.png"),
      barLayout (barLayoutDesc()),
      lampLayout (lampLayoutDesc()),
      sheet (s.getParameterStore(), params, sheetRows),
      barA (0, &barLayout),
      barB (1, &barLayout),
      overlayA (2, &lampLayout),
      overlayB (3, &lampLayout),
      lampB (lampPicture),
      lampA (lampPicture)
{
    sheet.addTo (*this, controlAddOrder);
    // Each overlay lies above its lamp.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &barA, &barB, &lampA, &overlayA, &lampB, &overlayB })
        addAndMakeVisible (c);
    // Opens showing the unit's present state; the overlays start invisible.
    showBars();
    for (auto* lamp : { &lampA, &lampB })
    {
        lamp->setState (true);
        lamp->setAlpha (lampOpacity);
    }
}

SSL_FUSION::~SSL_FUSION() = default;

void SSL_FUSION::resized()
{
    sheet.place();
    barA.setBounds (barABounds);
    barB.setBounds (barBBounds);
    overlayA.setBounds (overlayABounds);
    overlayB.setBounds (overlayBBounds);
    lampA.setBounds (juce::Rectangle<int> (lampA.getImageWidth(), lampA.getImageHeight()).withPosition (lampAPosition));
    lampB.setBounds (juce::Rectangle<int> (lampB.getImageWidth(), lampB.getImageHeight()).withPosition (lampBPosition));
}

void SSL_FUSION::showBars()
{
    for (auto* bar : { &barA, &barB })
        bar->setBits (meterMask (bar->getMeterIndex()));
}

void SSL_FUSION::updateMeters()
{
    showBars();
    for (auto* overlay : { &overlayA, &overlayB })
        overlay->setReading (meterReading (overlay->getMeterIndex()));
}
