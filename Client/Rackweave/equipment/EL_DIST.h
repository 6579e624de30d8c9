#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"
#include "StepButton.h"

// A one-channel compressor, one channel per unit: ratio, detector and
// audio modes shown as lamp columns and changed only by their step buttons,
// input, attack, release and output knobs, the link and British-mode
// switches with their lamps, a stepped level meter and two status lamps.
class EL_DIST : public EquipComp
{
public:
    EL_DIST (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~EL_DIST() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Widget numbers in the sheet: the controls by their index, then the indicators.
    enum Widget
    {
        ratioDisplay = 0,
        detectorDisplay = 1,
        audioDisplay = 2,
        levelMeter = 9,
        yellowLamp = 10,
        redLamp = 11,
        linkLamp = 12,
        britishLamp = 13
    };

    // The "Ratio", "Detector" and "Audio" step buttons, in that order.
    StepButton& getStepButton (int i) { return i == 0 ? ratio : i == 1 ? detector : audio; }

private:
    void showReadings();

    StepButton ratio { "Ratio" };
    StepButton detector { "Detector" };
    StepButton audio { "Audio" };
    PanelSheet sheet;
};
