#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One channel's level on a -40 to 0 dB scale, with a lamp above the bar that
// the rack server can light. Message thread only.
class MeterComp : public juce::Component
{
public:
    MeterComp();

    // Converts a linear level to the shown part of the scale and repaints.
    void setLevel (float linearLevel);
    float getLevel() const { return level; }

    // The lamp shows the channel flag reported with the levels; the owner
    // repaints after setting it.
    bool lamp = false;

    // The part of the scale a linear level fills, 0 to 1 (non-finite or
    // non-positive levels give 0).
    static float levelFor (float linearLevel);

    juce::Rectangle<int> getLampArea() const { return lampArea; }
    juce::Rectangle<int> getBarArea() const { return barArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float level = 0.0f;
    juce::Rectangle<int> lampArea;
    juce::Rectangle<int> barArea;
};
