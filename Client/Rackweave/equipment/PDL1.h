#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"
#include "StepButton.h"
#include "SwitchCustom.h"

#include <array>

// A board of four pedals. The two-sided DB pedal shows its Left or its Right
// half in one place, chosen by a side switch that only the panel knows; the
// foot switches step the pedals' lamps, which ignore the mouse themselves.
class PDL1 : public EquipComp
{
public:
    PDL1 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~PDL1() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    static constexpr size_t numFootSwitches = 8;
    StepButton& getFootSwitch (size_t n) { return *footSwitches[n]; }
    SwitchCustom& getSideSwitch() { return sideSwitch; }
    juce::Label& getTapLabel (size_t n) { return tapLabels[n]; }

private:
    PanelSheet sheet;
    std::array<std::unique_ptr<StepButton>, numFootSwitches> footSwitches;
    std::array<juce::Label, 2> tapLabels;
    SwitchCustom sideSwitch;

    void showSide (bool right);
};
