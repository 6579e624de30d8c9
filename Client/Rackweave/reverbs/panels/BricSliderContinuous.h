#pragma once

#include "BricM7Labels.h"
#include "SliderCustom.h"

#include <string>
#include <vector>

// A BRIC_M7 knob: a 90-frame strip with a red label under it that shows the
// text of the knob's value from its list (plain texts, or label and code).
class BricSliderContinuous : public SliderCustom
{
public:
    static constexpr int numKnobFrames = 90;

    BricSliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                          const juce::String& picturePath, std::vector<std::string> labels);
    BricSliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                          const juce::String& picturePath, std::vector<rkw::LabelCode> labelCodes);

    void resized() override;
    void paint (juce::Graphics& g) override;
    // Shows the text of the current value; a value beyond the list keeps the text.
    void valueChanged() override;

    const juce::Label& getLabel() const { return label; }
    std::size_t getNumSteps() const { return usesCodes ? labelCodes.size() : labels.size(); }

private:
    void initLabel();

    juce::Label label;
    std::vector<std::string> labels;
    std::vector<rkw::LabelCode> labelCodes;
    bool usesCodes;
};
