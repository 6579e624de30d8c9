#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A channel strip: two segment light bars, a red
// button that only toggles its own look, and a Phase switch that shows its
// parameter but cannot be clicked. A dual slot links two of them through
// their link lists.
class RND_NEWT : public EquipComp
{
public:
    RND_NEWT (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_NEWT() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Bound to nothing: a click only flips its own look.
    juce::ImageButton& getRedButton() { return redButton; }

private:
    juce::ImageButton redButton;
    PanelSheet sheet;
};
