#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor with two meters, two
// peak lamps and one inactive push button per side.
class RND_5254 : public EquipComp
{
public:
    RND_5254 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_5254() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    juce::ImageButton& getInactiveButton (bool right) { return right ? inactiveRight : inactiveLeft; }

private:
    PanelSheet sheet;
    juce::ImageButton inactiveLeft;
    juce::ImageButton inactiveRight;
};
