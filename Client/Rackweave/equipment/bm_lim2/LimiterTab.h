#pragma once

#include "PanelSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace rkw
{
class Session;
}
class BMLevelMeter;

// The limiter's LIMITER page: input and output gain with their LINK, attack,
// width (enabled by the panel's M/S button), release with IREL, and the side
// chain's mid boost, high-pass filter and gain-reduction range. Input Gain
// moves the marker of the panel's IN meters.
class LimiterTab : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    using ParameterList = PanelSheet::ParameterList;

    enum Knob { inputGain, outputGain, attack, width, release, numNamedKnobs };

    // The meters may be null; the marker is then not shown anywhere.
    LimiterTab (rkw::Session& session, const ParameterList& params, juce::Button& midSideButton,
                BMLevelMeter* inMeter1, BMLevelMeter* inMeter2);
    ~LimiterTab() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& knob (Knob k) const;
    juce::Slider& grRangeValue() const;
    juce::Button& linkButton() const;
    juce::Button& irelButton() const;
    juce::Button& midBoostButton() const;
    juce::Button& sevenKHzButton() const;
    juce::Button& hpfButton() const;
    juce::ComboBox& hpfFreq() const;
    juce::Button& grRangeButton() const;
    juce::TextButton& twoKHzButton() { return twoKHz; }
    juce::Label& sidechainLabel() { return sidechain; }
    juce::Label& nameLabel (Knob k) { return nameLabels[(size_t) k]; }
    const PanelSheet& getSheet() const { return sheet; }
    double getInputReference() const { return inputReference; }
    double getOutputReference() const { return outputReference; }

private:
    void takeReferences();
    void showMarker();

    PanelSheet sheet;
    std::array<juce::Label, numNamedKnobs> nameLabels;
    juce::Label sidechain;
    juce::TextButton twoKHz;
    double inputReference = 0.0;
    double outputReference = 0.0;
    juce::Button& midSide;
    BMLevelMeter* const in1;
    BMLevelMeter* const in2;
    // Set while a linked gain moves its partner, whose own notification must
    // not move the first knob back.
    bool linking = false;

    JUCE_DECLARE_NON_COPYABLE (LimiterTab)
};
