#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel equaliser. The left channel carries the bypass,
// enable and shape controls: each band's shape lamp is stepped by a push
// button, shows only while the band is enabled, and an all-off picture takes
// its place while it is not.
class GR_MAQ2NV : public EquipComp
{
public:
    GR_MAQ2NV (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~GR_MAQ2NV() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // The lamp stepping buttons, Low, Low Mid, High Mid, High.
    juce::ImageButton& getStepButton (size_t band) { return stepButtons[band]; }
    // Shows each band's lamp while its enable switch is on.
    void updateLampVisibility();
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
    juce::ImageButton stepButtons[4];
    juce::Image allOffTwoStage;
    juce::Image allOffThreeStage;

    juce::Button& control (int index) const;
    juce::Slider& lamp (size_t band) const;
};
