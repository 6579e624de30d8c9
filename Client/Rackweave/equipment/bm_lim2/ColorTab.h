#pragma once

#include "PanelSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace rkw
{
class Session;
}

// The limiter's COLOR page: the harmonic colour stage with its two harmonic
// sections and the mid/side choices, which follow the panel's M/S button.
class ColorTab : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    using ParameterList = PanelSheet::ParameterList;

    // Knob order within the page's knob list.
    enum Knob { driveA, freqA, mixA, driveB, freqB, mixB, numKnobs };

    ColorTab (rkw::Session& session, const ParameterList& params, juce::Button& midSideButton);
    ~ColorTab() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void updateEnabledStates();
    // Drive and Mix readouts: 5 x the value as a percentage, "MIN" and "MAX" at the ends.
    static void setAmountText (juce::Label& label, juce::Slider& knob);
    // The Freq readout of a knob value; empty outside the list.
    juce::String frequencyText (double value) const;

    juce::Button& colorButton() const;
    juce::Button& harmA() const;
    juce::Button& harmB() const;
    juce::Button& sideButton() const;
    juce::Button& focusButton() const;
    juce::Button& linkButton() const;
    juce::Button& oddButton() const;
    juce::Slider& knob (Knob k) const;
    juce::Label& valueLabel (Knob k) { return valueLabels[(size_t) k]; }
    juce::Label& nameLabel (Knob k) { return nameLabels[(size_t) k]; }
    juce::TextButton& midButton() { return mid; }
    juce::TextButton& evenButton() { return even; }
    const PanelSheet& getSheet() const { return sheet; }

private:
    juce::StringArray frequencies;
    PanelSheet sheet;
    std::array<juce::Label, numKnobs> nameLabels;
    std::array<juce::Label, numKnobs> valueLabels;
    juce::Button& midSide;
    juce::TextButton mid;
    juce::TextButton even;

    JUCE_DECLARE_NON_COPYABLE (ColorTab)
};
