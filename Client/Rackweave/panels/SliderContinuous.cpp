/*
 * Maps the slider's value to a frame number and paints that frame clear of the text box, or
 * nothing when no frame applies.
 */
#include "SliderContinuous.h"

#include <cmath>

int SliderContinuous::getFrameIndex() const
{
    const double start = getMinimum(), end = getMaximum(), value = getValue();
    const double width = end - start;
    if (! std::isfinite (value) || ! std::isfinite (width))
        return -1;
    // A range of zero width has a single position: the first frame.
    const double position = width > 0.0 ? (value - start) / width : 0.0;
    // With 4 frames the middle of the range gives 0.5 * 3 = 1.5, so frame 2. With 0 frames the
    // test below rejects the result.
    const double index = std::round (position * (numFrames - 1));
    if (index < 0.0 || index >= (double) numFrames)
        return -1;
    return (int) index;
}

void SliderContinuous::paint (juce::Graphics& g)
{
    applyDisabledLook();
    const int index = getFrameIndex();
    if (index < 0)
        return;

    // Without a text box the frame sits at the origin; otherwise it moves past the box with a gap
    // of 10, or is centred across the width.
    int x = 0, y = 0;
    switch (getTextBoxPosition())
    {
        case juce::Slider::TextBoxLeft:  x = getTextBoxWidth() + 10; break;
        case juce::Slider::TextBoxAbove: x = (getWidth() - frameWidth) / 2; y = getTextBoxHeight() + 10; break;
        case juce::Slider::TextBoxBelow: x = (getWidth() - frameWidth) / 2; break;
        case juce::Slider::TextBoxRight:
        case juce::Slider::NoTextBox:
        default: break;
    }
    drawFrame (g, index, x, y);
}
