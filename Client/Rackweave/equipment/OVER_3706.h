#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor: engage switch with its lamp, a non-linear switch,
// five knobs, a ratio selector and two meters reported as segment masks.
class OVER_3706 : public EquipComp
{
public:
    OVER_3706 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~OVER_3706() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    juce::Button& engageSwitch() const;

    PanelSheet sheet;
};
