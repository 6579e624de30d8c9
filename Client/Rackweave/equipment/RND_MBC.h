#pragma once

#include "EquipComp.h"
#include "Indicator.h"
#include "LEDArray.h"
#include "PanelSheet.h"

// A two-channel bus compressor: per side a side-chain high-pass and gain,
// threshold and release knobs, tied by the panel's own link pairs; shared
// Limiter, Transformer, Link, Silk and Texture. Silk works only with the
// transformer in: otherwise it takes no clicks and a cover is painted over
// it. Per side a row of 22 lamps and a nine-frame meter show segment masks.
class RND_MBC : public EquipComp
{
public:
    RND_MBC (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~RND_MBC() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    static constexpr int transformerSwitch = 6;
    static constexpr int silkSwitch = 8;
    static const juce::Point<int> silkPosition;

    LEDArray& getLampRow (bool right) { return right ? rightRow : leftRow; }
    Indicator& getMeter (bool right) { return right ? rightMeter : leftMeter; }
    const juce::Image& getSilkCover() const { return silkCover; }

private:
    juce::Button& transformer() const;
    juce::Component& silk() const;
    void followTransformer();

    PanelSheet sheet;
    juce::Image silkCover;
    LEDArray leftRow;
    LEDArray rightRow;
    Indicator leftMeter;
    Indicator rightMeter;
};
