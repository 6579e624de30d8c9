#pragma once

#include "EquipComp.h"
#include "FillBitMapDesc.h"
#include "FillBitMapIndicator.h"
#include "PanelSheet.h"
#include "StepButton.h"

// A stereo tube saturation unit: saturation in/out, frequency and
// amount, pentode and triode drive, alternative tube, air, trim, output and
// bypass, with two 30-segment bars. Its three-position meter select has no
// knob on the panel: the knob is kept, bound but never shown, and a step
// button is its only face.
class BB_HG2 : public EquipComp
{
public:
    BB_HG2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~BB_HG2() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // The sheet's widget number of the hidden meter-select knob.
    static constexpr int meterSelectKnob = 5;

    StepButton& getMeterSelectButton() { return meterSelect; }
    FillBitMapIndicator& getBar (int i) { return i == 0 ? leftBar : rightBar; }
    const FillBitMapDesc& getBarLayout() const { return barLayout; }

private:
    void showReadings();

    FillBitMapDesc barLayout;
    PanelSheet sheet;
    StepButton meterSelect;
    FillBitMapIndicator leftBar;
    FillBitMapIndicator rightBar;
};
