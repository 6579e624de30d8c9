#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel tube equaliser with one Bypass switch and a lamp
// below it that is lit while the equaliser is in circuit.
class FA_TMEQ : public EquipComp
{
public:
    FA_TMEQ (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~FA_TMEQ() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;

    juce::Button& bypass() const;
    void showBypass();
};
