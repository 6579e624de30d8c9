#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor/limiter: per side a limiter and a
// compressor with their switches, tied by the panel's own link pairs, a bypass
// switch per side and a stereo/mono switch, each mirrored by a pair of lamps of
// which exactly one is lit. The last parameter, "Control", has no widget.
class NEVE_33609N : public EquipComp
{
public:
    NEVE_33609N (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~NEVE_33609N() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    // Each switch lights the first lamp of its pair when on, the second when off.
    void updateLamps();
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    juce::Button& switchFor (int control) const;

    PanelSheet sheet;
};
