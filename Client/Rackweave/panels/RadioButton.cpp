/*
 * Paints a radio choice by computing its layout from the current size, then drawing the picture
 * for the toggle state and the label beside it.
 */
#include "RadioButton.h"

#include "PanelImages.h"

#include <cmath>

RadioButton::RadioButton (const juce::String& text) : juce::ToggleButton (text)
{
}

RadioButton::Layout RadioButton::layoutFor (int width, int height)
{
    const float h = (float) height;
    // At 100 x 20 the size is min (15, 15) * 1.1 = 16.5, so the picture is 14.5 square at (5,
    // 2.75), and the text starts at 16 + 12 = 28 and is 72 - 2 = 70 wide.
    const float size = juce::jmin (h * 0.75f, 15.0f) * 1.1f;
    const float side = juce::jmax (size - 2.0f, 0.0f);
    Layout layout;
    layout.picture = { 5.0f, (h - size) * 0.5f + 1.0f, side, side };
    // Halves round to even, so 16.5 gives 16.
    const int x = (int) std::nearbyint (size) + 12;
    layout.text = { x, 0, juce::jmax (0, juce::jmax (0, width - x) - 2), height };
    return layout;
}

void RadioButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto layout = layoutFor (getWidth(), getHeight());
    const auto picture = PanelImages::builtin (getToggleState() ? "radio_on.png" : "radio_off.png");
    if (picture.isValid())
        g.drawImage (picture, layout.picture);

    g.setColour (findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (14.0f);
    g.drawFittedText (getButtonText(), layout.text, juce::Justification::centredLeft, 10);
}
