#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel bus compressor. Six of its selectors each have a push button of
// their own that steps them to their next position.
class API_2500P : public EquipComp
{
public:
    API_2500P (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~API_2500P() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;

    // The push button that steps the selector of the given table position, 0 to 5:
    // Knee, Thrust, Type, Shape, Blend, Meter Select.
    juce::ImageButton& getStepButton (size_t n) { return stepButtons[n]; }
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
    juce::ImageButton stepButtons[6];
};
