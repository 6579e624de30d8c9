#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button drawn from a two-state image (normal in the top half, pressed
// in the bottom half) that advances one stepped knob of its panel by one
// position per click, wrapping from the last position to the first. The
// panel listens to it and calls step() from its buttonClicked. The button is
// the size of one image half.
class StepButton : public juce::ImageButton
{
public:
    // A panel may create its step buttons before the knobs they drive.
    explicit StepButton (const juce::String& name);

    // The knob this button steps, of the given number of positions (its frame
    // count); the knob must outlive the button.
    void drive (juce::Slider& knob, int positions);

    // Takes the two halves of the picture (relative to the equipment images
    // folder) as its normal and pressed images and sizes itself to one half.
    // A missing picture leaves the button 0 x 0.
    void setPicture (const juce::String& picturePath);

    // Sets the knob to its next position, with change notification so that its
    // parameter follows; nothing before a knob is given.
    void step();

    // The position after value: the first after the last one (or any beyond it), else one more.
    static double nextValue (double value, int positions);

    juce::Slider* getKnob() const { return knob; }
    int getPositions() const { return positions; }

private:
    juce::Slider* knob = nullptr;
    int positions = 0;
};
