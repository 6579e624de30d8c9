#pragma once

#include "EquipComp.h"
#include "Indicator.h"
#include "PanelSheet.h"

// A tone and saturation unit: Mojo type and in/out, gain and
// output of the A and N stages, low and high shelves with their switches, two
// segment stacks and four blue lamps. Three lamps show the Mojo type while
// Mojo is in; the fourth shows the Tone switch. The lamps are driven from the
// panel's own handlers, so automation and presets move them like clicks.
class LTL_SB : public EquipComp
{
public:
    LTL_SB (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~LTL_SB() override;

    void resized() override;
    void updateMeters() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Lights the three Mojo lamps for a type 0 to 3; any other type leaves them as they are.
    void showMojoType (int type);

    // Widget numbers in the sheet.
    enum Widget
    {
        mojoTypeKnob = 0,
        mojoInOut = 1,
        toneSwitch = 7,
        upperStack = 13,
        lowerStack = 14,
        mojoLed1 = 15,
        mojoLed2 = 16,
        mojoLed3 = 17,
        toneLed = 18
    };

    // The level a 20-frame stack gets from a mask: the highest set bit of bits 0 to 19, plus one, over 20.
    static float stackLevel (int32_t mask);

private:
    void refreshMojoLeds();
    void showStacks();
    Indicator& indicator (int widget) const { return sheet.get<Indicator> ((size_t) widget); }

    PanelSheet sheet;
    juce::Slider& mojoType;
    juce::Button& mojo;
    juce::Button& tone;
};
