#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A labelled radio choice drawn with the built-in radio pictures; bound to no parameter.
class RadioButton : public juce::ToggleButton
{
public:
    explicit RadioButton (const juce::String& text = {});

    // Where the picture and the text go for a button of the given size.
    struct Layout
    {
        juce::Rectangle<float> picture;
        juce::Rectangle<int> text;
    };
    static Layout layoutFor (int width, int height);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
