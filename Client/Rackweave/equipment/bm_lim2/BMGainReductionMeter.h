#pragma once

#include "BMMeterScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One vertical gain-reduction bar of the limiter, growing down from the top
// (0 dB: empty, 24 dB: full) on the level meters' scale.
class BMGainReductionMeter : public juce::Component
{
public:
    explicit BMGainReductionMeter (bool offset);
    ~BMGainReductionMeter() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void setGainReduction (float reductionDb);

    float getGainReduction() const { return reduction; }
    juce::Rectangle<float> getBarBounds() const { return bar; }
    int getRepaintCount() const { return repaints; }

private:
    const bool offset;
    float reduction = 0.0f;
    juce::Rectangle<float> bar;
    int repaints = 0;
    BMMeterScale scale;

    JUCE_DECLARE_NON_COPYABLE (BMGainReductionMeter)
};
