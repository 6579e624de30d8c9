#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One channel's level on a -40 to 0 dB scale, with a lamp above the bar that
// the rack server can light. The meters are fed on every meter tick: a
// reading that leaves the drawing as it is repaints nothing, and one that
// moves the bar repaints only the rows that change. Message thread only.
class MeterComp : public juce::Component
{
public:
    MeterComp();

    // Converts a linear level to the shown part of the scale; repaints the
    // rows of the bar that it lights or darkens.
    void setLevel (float linearLevel);
    float getLevel() const { return level; }

    // The lamp shows the channel flag reported with the levels; it is
    // repainted when it changes.
    void setLamp (bool lit);
    bool isLampLit() const { return lamp; }

    // The part of the scale a linear level fills, 0 to 1 (non-finite or
    // non-positive levels give 0).
    static float levelFor (float linearLevel);

    juce::Rectangle<int> getLampArea() const { return lampArea; }
    juce::Rectangle<int> getBarArea() const { return barArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The black rows at the top of the bar for a shown level.
    int unlitRows (float shownLevel) const;

    float level = 0.0f;
    bool lamp = false;
    juce::Rectangle<int> lampArea;
    juce::Rectangle<int> barArea;
};
