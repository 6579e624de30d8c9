#pragma once

#include "SliderCustom.h"

// A multi-position switch stepped by clicking: each left click moves it one
// position on, from the last back to the first; dragging does nothing.
class SwitchDiscrete : public SliderCustom
{
public:
    using SliderCustom::SliderCustom;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
};
