#pragma once

#include "EquipComp.h"
#include "LED.h"
#include "PanelSheet.h"

// A two-channel passive equaliser: per side four bands of boost/cut switch, gain,
// bandwidth, stepped frequency and shelf/bell, with two lamps per band that
// show the boost/cut switch's position; between the sides each channel's in
// switch, gain and low-pass and high-pass frequencies.
class MA_MAPA : public EquipComp
{
public:
    struct BoostCutLeds
    {
        juce::Slider* boostCut;
        LED* boost;
        LED* cut;
    };

    MA_MAPA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MA_MAPA() override;

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    // Boost/cut at 0 lights the cut lamp, at 1 neither, at 2 the boost lamp.
    void updateBoostCutLeds();
    const PanelSheet* getSheet() const override { return &sheet; }
    const std::vector<BoostCutLeds>& getBoostCutLeds() const { return ledGroups; }

    // The sheet: the four left bands, the channel controls, the four right bands.
    static std::vector<PanelSheetRow> sheetRows();

private:
    PanelSheet sheet;
    std::vector<BoostCutLeds> ledGroups;
};
