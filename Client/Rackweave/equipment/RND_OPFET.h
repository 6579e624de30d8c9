#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A compressor channel: a FET and an Opto section
// between input and output gain. Eight lamps show the routing chosen by
// X Over In and Flip; FET Grit takes the FET side-chain filter out of use.
// In a dual slot the title strip pairs the two panels' link lists.
class RND_OPFET : public EquipComp
{
public:
    RND_OPFET (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_OPFET() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    void buttonClicked (juce::Button* button) override;
    // Lights the two lamps of the routing that X Over In and Flip select.
    void updateRoutingLamps();
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;

    juce::Button& control (int index) const;
};
