#pragma once

#include "EquipComp.h"
#include "FillLEDDesc.h"
#include "FillLEDIndicator.h"
#include "PanelSheet.h"

#include <array>

// A one-channel compressor and equaliser: input attenuator and gain, a
// compressor, a K Comp section, a two-band equaliser with an air band,
// makeup gain, soft limit and engage. Fourteen lamps mirror the switches on
// the panel itself; five round meter lamps take their brightness from the
// unit and open fully lit.
class MAAG_K : public EquipComp
{
public:
    MAAG_K (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MAAG_K() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Sheet widget number of lamp 0; the 21 controls come first.
    static constexpr int firstLamp = 21;
    static constexpr int numMeterLamps = 5;

    // The meter lamp that reads meter index i.
    FillLEDIndicator& getMeterLamp (int i) { return meterLamps[(size_t) i]; }

private:
    juce::Button& switchFor (int control) const;
    void showLamps (const juce::Button* changed);

    PanelSheet sheet;
    FillLEDDesc red;
    FillLEDDesc green;
    FillLEDDesc lightBlue;
    std::array<FillLEDIndicator, numMeterLamps> meterLamps;
};
