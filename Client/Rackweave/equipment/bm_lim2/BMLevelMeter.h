#pragma once

#include "BMMeterScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One vertical level bar of the limiter (0 dB at the top, -24 dB at the
// bottom) with a clip lamp above it, a peak-hold line, an optional marker line
// and the level as text below. The bar falls with a one-pole release and rises
// at once. offset places the bar near the right edge (true) or the left edge,
// so that two meters overlapping by 6 pixels show their bars side by side.
class BMLevelMeter : public juce::Component
{
public:
    static constexpr float releaseCoefficient = 0.0328158f;

    explicit BMLevelMeter (bool offset);
    ~BMLevelMeter() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // A level in dB and the lamp value (lit at exactly 1).
    void setLevels (float levelDb, float lamp);

    // Puts the marker at -(inputGain + 3) dB; keys below 30 draw no marker.
    void setMarker (float inputGainDb);

    float getShownLevel() const { return shown; }
    float getPeakLevel() const { return peak; }
    int getPeakLinePosition() const { return peakLine; }
    int getMarkerKey() const { return markerKey; }
    // Where the marker line is drawn, or -1 when there is none.
    int markerLinePosition() const;
    float getLampValue() const { return lampValue; }
    bool isLampLit() const { return lampValue == 1.0f; }
    juce::Rectangle<float> getBarBounds() const { return bar; }
    juce::Rectangle<float> getLampBounds() const { return lampArea; }
    int getBarTop() const { return barTop; }
    int getFullBarHeight() const { return fullBarHeight; }
    juce::String getText() const { return valueLabel.getText(); }
    int getRepaintCount() const { return repaints; }

private:
    int lineAt (float db) const;
    void changed();

    const bool offset;
    float shown = -24.0f;
    float smoothed = 0.0f;
    float peak = -23.9f;
    int peakCounter = 0;
    float lampValue = 0.0f;
    int barTop = 0;
    int fullBarHeight = 0;
    juce::Rectangle<float> lampArea;
    juce::Rectangle<float> bar;
    int peakLine = 0;
    int markerKey = 0;
    int markerLine = 0;
    int repaints = 0;
    juce::Label valueLabel;
    BMMeterScale scale;

    JUCE_DECLARE_NON_COPYABLE (BMLevelMeter)
};
