#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A shape button framed by a light grey outline: the standalone program's
// transport buttons.
class MyShapeButton : public juce::ShapeButton
{
public:
    MyShapeButton (const juce::String& name, juce::Colour normal, juce::Colour over, juce::Colour down);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
