#include "IA_LH95.h"

#include "Session.h"
#include "WebPageOpener.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "IA_LH95/ia_lh95_knob1_11f.png", 11, 24, 83 },   // Low Gain Left
    { R::sliderDiscrete, 1, -1, "IA_LH95/ia_lh95_knob2_9f.png", 9, 137, 84 },   // Mid Gain Left
    { R::switchCustom, 2, -1, "IA_LH95/ia_lh95_switch_2f.png", 0, 172, 179 },   // Low Pass Left
    { R::switchCustom, 3, -1, "IA_LH95/ia_lh95_switch_2f.png", 0, 220, 179 },   // High Pass Left
    { R::sliderDiscrete, 4, -1, "IA_LH95/ia_lh95_knob3_6f.png", 6, 243, 83 },   // Mid Freq Left
    { R::sliderDiscrete, 5, -1, "IA_LH95/ia_lh95_knob1_11f.png", 11, 353, 83 },   // High Gain Left
    { R::sliderDiscrete, 6, -1, "IA_LH95/ia_lh95_knob1_11f.png", 11, 479, 83 },   // Low Gain Right
    { R::sliderDiscrete, 7, -1, "IA_LH95/ia_lh95_knob2_9f.png", 9, 594, 84 },   // Mid Gain Right
    { R::switchCustom, 8, -1, "IA_LH95/ia_lh95_switch_2f.png", 0, 622, 179 },   // Low Pass Right
    { R::switchCustom, 9, -1, "IA_LH95/ia_lh95_switch_2f.png", 0, 670, 179 },   // High Pass Right
    { R::sliderDiscrete, 10, -1, "IA_LH95/ia_lh95_knob3_6f.png", 6, 699, 83 },   // Mid Freq Right
    { R::sliderDiscrete, 11, -1, "IA_LH95/ia_lh95_knob1_11f.png", 11, 808, 83 },   // High Gain Right
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 6 },
    { L::slider, 1, 7 },
    { L::button, 2, 8 },
    { L::button, 3, 9 },
    { L::slider, 4, 10 },
    { L::slider, 5, 11 },
};
}

IA_LH95::IA_LH95 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "IA_LH95/ia_lh95_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();

    buyButton.setButtonText ("Buy");
    buyButton.addListener (this);
    buyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF610000));
    addAndMakeVisible (buyButton);
}

IA_LH95::~IA_LH95()
{
    removeLinkListeners();
    buyButton.removeListener (this);
}

void IA_LH95::resized()
{
    sheet.place();
    buyButton.setBounds (740, 8, 45, 20);
}

void IA_LH95::buttonClicked (juce::Button* button)
{
    if (button == &buyButton)
        WebPageOpener::open (getSession().getUserSettings().getValue (WebPageOpener::settingName ("maker", "IA_LH95")));
    EquipComp::buttonClicked (button);
}
