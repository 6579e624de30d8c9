#pragma once

#include "SliderCustom.h"
#include "TcM5000Labels.h"

#include <cstdint>
#include <vector>

// A TC_M5000 knob: a 90-frame strip with the value's text under it and, for
// most controls, the control's name above it on a small display panel. A
// unit knob shows its value divided by its scale and its unit; a list knob
// shows the entry of its list. The panel sends a moved knob's value itself,
// so the knob only remembers that it moved.
class M5000SliderContinuous : public SliderCustom
{
public:
    static constexpr int numKnobFrames = 90;

    M5000SliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                           const juce::String& picturePath, const juce::String& name, const juce::String& unit,
                           std::uint16_t parameterNumber, int min, int max, float scale);
    M5000SliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                           const juce::String& picturePath, std::vector<rkw::ValueLabel> valueLabels,
                           const juce::String& name, std::uint16_t parameterNumber, int min, int max);

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Shows the value's text; a list value beyond the list keeps the text.
    void valueChanged() override;

    std::uint16_t getParameterNumber() const { return parameterNumber; }
    bool isChanged() const { return changed; }
    void setChanged (bool isChanged) { changed = isChanged; }
    const juce::Label& getValueLabel() const { return valueLabel; }
    const juce::Label& getNameLabel() const { return nameLabel; }

private:
    void setUpLabels (const juce::String& name, int min, int max);

    juce::Label valueLabel;
    juce::String unit;
    std::vector<rkw::ValueLabel> valueLabels;
    std::uint16_t parameterNumber;
    float scale = 1.0f;
    juce::Label nameLabel;
    bool changed = false;
    bool usesLabels;
    juce::Image smallPanel;
};
