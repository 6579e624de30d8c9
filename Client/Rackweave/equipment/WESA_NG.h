#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

#include <array>

// Two-channel compressor with a switchable transformer stage. Ratio and Iron
// are stepped and toggled by push buttons; switching Iron on swaps a
// channel's Makeup knob for its Iron Makeup knob and enables Iron Pad. One
// Channel Config selector, shown as three radio buttons, serves both channels.
class WESA_NG : public EquipComp
{
public:
    WESA_NG (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~WESA_NG() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    enum PushButton
    {
        ironL,
        ironR,
        ratioDownL,
        ratioUpL,
        ratioDownR,
        ratioUpR
    };
    juce::ImageButton& getPushButton (PushButton which) { return pushButtons[(size_t) which]; }
    juce::ImageButton& getChannelConfigButton (int value) { return configButtons[(size_t) value]; }
    // The picture the Channel Config buttons show now.
    const juce::String& getChannelConfigPicture() const { return configPicture; }

private:
    PanelSheet sheet;
    std::array<juce::ImageButton, 6> pushButtons;
    std::array<juce::ImageButton, 3> configButtons;
    juce::String configPicture;

    void refreshIronDependencies();
    void setConfigPicture (const juce::String& picture);
    void selectConfigButton (double value);
    juce::Slider& configKnob() const;
};
