/*
 * Turns a gain reduction in dB into the height of a bar that hangs from the top edge, repainting
 * only when the value changes; 6 dB gives key 600 and so 0.625 of the component's height.
 */
#include "BMGainReductionMeter.h"

BMGainReductionMeter::BMGainReductionMeter (bool offsetFlag) : offset (offsetFlag) {}

BMGainReductionMeter::~BMGainReductionMeter() = default;

void BMGainReductionMeter::resized()
{
    bar = { offset ? 15.0f : 5.0f, 0.0f, 10.0f, 0.0f };
}

void BMGainReductionMeter::setGainReduction (float value)
{
    if (value == reduction)
        return;
    reduction = value;
    const float height = (float) getHeight();
    if (value <= 0.0f)
        bar.setHeight (0.0f);
    else if (value >= 24.0f)
        bar.setHeight (height);
    else
        bar.setHeight (height * scale.at (BMMeterScale::keyOf (value * 100.0f)));
    ++repaints;
    repaint();
}

void BMGainReductionMeter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x99ffff00u));
    g.fillRect (bar);
}
