/*
 * Loads one picture, has it cut into an off and an on image, and paints the one that matches the
 * state, if it is valid.
 */
#include "LED.h"

#include "PanelImages.h"

LED::LED (const juce::String& picturePath)
{
    image = PanelImages::load (picturePath);
    auto halves = PanelImages::cutTwoState (image);
    offImage = halves.off;
    onImage = halves.on;
}

void LED::setState (bool on)
{
    if (on == state)
        return;
    state = on;
    repaint();
}

void LED::paint (juce::Graphics& g)
{
    const auto& picture = state ? onImage : offImage;
    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
}
