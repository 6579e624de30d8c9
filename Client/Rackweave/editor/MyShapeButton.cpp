/*
 * Draws a one-pixel light-grey frame round the button's full bounds, then lets the framework's own
 * shape button paint its shape over that frame.
 */
#include "MyShapeButton.h"

MyShapeButton::MyShapeButton (const juce::String& name, juce::Colour normal, juce::Colour over, juce::Colour down)
    : juce::ShapeButton (name, normal, over, down)
{
}

void MyShapeButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, float (getWidth()), float (getHeight())), 1.0f);
    juce::ShapeButton::paintButton (g, isMouseOver, isButtonDown);
}
