#include "GR_MAQ2NV.h"

#include "LED.h"
#include "PanelImages.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

constexpr int bypassControl = 0;
constexpr size_t ledWidget = 27;   // after the 27 controls

// What ties a band's enable switch, shape lamp, stepping button and all-off
// picture together.
struct Band
{
    int enable;
    int lamp;
    int positions;
    const char* buttonName;
};
const Band bands[4] = {
    { 2, 5, 2, "Lo Shelf" },
    { 6, 9, 3, "Lo Mid Q" },
    { 10, 13, 3, "Hi Mid Q" },
    { 14, 17, 2, "Hi Shelf" },
};

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "GR_MAQ2NV/button_2f.png", 0, 47, 35 },   // Bypass L
    { R::sliderDiscrete, 1, -1, "GR_MAQ2NV/knob_7f.png", 7, 31, 162 },   // High Pass L
    { R::switchCustom, 2, -1, "GR_MAQ2NV/button_2f.png", 0, 123, 35 },   // Low En L
    { R::sliderContinuous, 3, -1, "GR_MAQ2NV/knob_23f.png", 23, 112, 74 },   // Low Gain L
    { R::sliderDiscrete, 4, -1, "GR_MAQ2NV/knob_7f.png", 7, 116, 162 },   // Low Freq L
    { R::sliderDiscrete, 5, -1, "GR_MAQ2NV/light_2_stage.png", 2, 122, 20 },   // Low Shelf L
    { R::switchCustom, 6, -1, "GR_MAQ2NV/button_2f.png", 0, 212, 35 },   // LowMid En L
    { R::sliderContinuous, 7, -1, "GR_MAQ2NV/knob_23f.png", 23, 201, 74 },   // LowMid Gain L
    { R::sliderDiscrete, 8, -1, "GR_MAQ2NV/knob_10f.png", 10, 205, 166 },   // LowMid Freq L
    { R::sliderDiscrete, 9, -1, "GR_MAQ2NV/light_3_stage.png", 3, 205, 20 },   // LowMid Q L
    { R::switchCustom, 10, -1, "GR_MAQ2NV/button_2f.png", 0, 297, 35 },   // HighMid En L
    { R::sliderContinuous, 11, -1, "GR_MAQ2NV/knob_23f.png", 23, 288, 74 },   // HighMid Gain L
    { R::sliderDiscrete, 12, -1, "GR_MAQ2NV/knob_10f.png", 10, 290, 166 },   // HighMid Freq L
    { R::sliderDiscrete, 13, -1, "GR_MAQ2NV/light_3_stage.png", 3, 292, 20 },   // HighMid Q L
    { R::switchCustom, 14, -1, "GR_MAQ2NV/button_2f.png", 0, 384, 35 },   // High En L
    { R::sliderContinuous, 15, -1, "GR_MAQ2NV/knob_23f.png", 23, 377, 74 },   // High Gain L
    { R::sliderDiscrete, 16, -1, "GR_MAQ2NV/knob_7f.png", 7, 379, 162 },   // High Freq L
    { R::sliderDiscrete, 17, -1, "GR_MAQ2NV/light_2_stage.png", 2, 385, 20 },   // High Shelf L
    { R::sliderDiscrete, 18, -1, "GR_MAQ2NV/knob_7f.png", 7, 514, 162 },   // High Pass R
    { R::sliderContinuous, 19, -1, "GR_MAQ2NV/knob_23f.png", 23, 594, 74 },   // Low Gain R
    { R::sliderDiscrete, 20, -1, "GR_MAQ2NV/knob_7f.png", 7, 599, 162 },   // Low Freq R
    { R::sliderContinuous, 21, -1, "GR_MAQ2NV/knob_23f.png", 23, 681, 74 },   // Low Mid Gain R
    { R::sliderDiscrete, 22, -1, "GR_MAQ2NV/knob_10f.png", 10, 688, 166 },   // Low Mid Freq R
    { R::sliderContinuous, 23, -1, "GR_MAQ2NV/knob_23f.png", 23, 768, 74 },   // High Mid Gain R
    { R::sliderDiscrete, 24, -1, "GR_MAQ2NV/knob_10f.png", 10, 772, 166 },   // High Mid Freq R
    { R::sliderContinuous, 25, -1, "GR_MAQ2NV/knob_23f.png", 23, 854, 74 },   // High Gain R
    { R::sliderDiscrete, 26, -1, "GR_MAQ2NV/knob_7f.png", 7, 861, 162 },   // High Freq R
    { R::led, -1, -1, "GR_MAQ2NV/red_light_2f.png", 0, 48, 20 },   // bypass lamp, mirrors Bypass L
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 1, 18 },
    { L::slider, 3, 19 },
    { L::slider, 4, 20 },
    { L::slider, 7, 21 },
    { L::slider, 8, 22 },
    { L::slider, 11, 23 },
    { L::slider, 12, 24 },
    { L::slider, 15, 25 },
    { L::slider, 16, 26 },
};
}

GR_MAQ2NV::GR_MAQ2NV (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "GR_MAQ2NV/gr_maq_2nv_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    const auto picture = PanelImages::load ("GR_MAQ2NV/button_2f.png");
    const int w = picture.isValid() ? picture.getWidth() : 0;
    const int h = picture.isValid() ? picture.getHeight() : 0;
    const auto normal = picture.isValid() ? picture.getClippedImage ({ 0, 0, w, h / 2 }) : juce::Image();
    const auto down = picture.isValid() ? picture.getClippedImage ({ 0, h / 2, w, h / 2 }) : juce::Image();
    for (size_t band = 0; band < 4; ++band)
    {
        auto& button = stepButtons[band];
        button.setName (bands[band].buttonName);
        addAndMakeVisible (button);
        button.setImages (normal.isValid(), false, true, normal, 1.0f, juce::Colours::transparentBlack, juce::Image(),
                          1.0f, juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
    }
    allOffTwoStage = PanelImages::load ("GR_MAQ2NV/light_2_stage_alloff.png");
    allOffThreeStage = PanelImages::load ("GR_MAQ2NV/light_3_stage_alloff.png");

    control (bypassControl).addListener (this);
    for (auto& button : stepButtons)
        button.addListener (this);
    for (const auto& band : bands)
        control (band.enable).addListener (this);
    // The lamps change only through their buttons and their parameters.
    for (size_t band = 0; band < 4; ++band)
        lamp (band).setInterceptsMouseClicks (false, false);
    updateLampVisibility();
    sheet.get<LED> (ledWidget).setState (control (bypassControl).getToggleState());
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

GR_MAQ2NV::~GR_MAQ2NV()
{
    removeLinkListeners();
    control (bypassControl).removeListener (this);
    for (auto& button : stepButtons)
        button.removeListener (this);
    for (const auto& band : bands)
        control (band.enable).removeListener (this);
}

void GR_MAQ2NV::resized()
{
    sheet.place();
    // The buttons keep the size of their picture.
    const juce::Point<int> buttonAt[4] = { { 144, 35 }, { 233, 35 }, { 318, 35 }, { 405, 35 } };
    for (size_t band = 0; band < 4; ++band)
        stepButtons[band].setTopLeftPosition (buttonAt[band]);
}

juce::Button& GR_MAQ2NV::control (int index) const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (index));
}

juce::Slider& GR_MAQ2NV::lamp (size_t band) const
{
    return sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (bands[band].lamp));
}

void GR_MAQ2NV::updateLampVisibility()
{
    for (size_t band = 0; band < 4; ++band)
        lamp (band).setVisible (control (bands[band].enable).getToggleState());
}

void GR_MAQ2NV::buttonClicked (juce::Button* button)
{
    if (button == &control (bypassControl))
        sheet.get<LED> (ledWidget).setState (button->getToggleState());
    for (size_t band = 0; band < 4; ++band)
    {
        if (button != &stepButtons[band] || ! control (bands[band].enable).getToggleState())
            continue;
        auto& shape = lamp (band);
        const double last = bands[band].positions - 1;
        shape.setValue (shape.getValue() == last ? 0.0 : shape.getValue() + 1.0, juce::sendNotificationAsync);
    }
    updateLampVisibility();
    EquipComp::buttonClicked (button);
}

void GR_MAQ2NV::paintOverChildren (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;
    for (size_t band = 0; band < 4; ++band)
    {
        if (control (bands[band].enable).getToggleState())
            continue;
        const auto& picture = bands[band].positions == 2 ? allOffTwoStage : allOffThreeStage;
        if (! picture.isValid())
            continue;
        const auto at = sheet.widget ((size_t) sheet.widgetForControl (bands[band].lamp)).row;
        g.drawImageAt (picture, at.x, at.y);
    }
}
