#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A variable-gain tube limiter/compressor: per side bypass, limit/compress,
// stepped recovery, threshold, output and attack, tied by the panel's own
// link pairs; dual input and link between the sides; two needles; a "?"
// button that opens the unit's product page (the setting
// "productPage_MA_VAMU"). Parameter 8 has no control.
class MA_VAMU : public EquipComp
{
public:
    MA_VAMU (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MA_VAMU() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    juce::TextButton& getHelpButton() { return helpButton; }

private:
    PanelSheet sheet;
    juce::TextButton helpButton;
};
