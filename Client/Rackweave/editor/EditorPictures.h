#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's own pictures, drawn once and then kept in the framework's
// image cache: the 1330 x 900 background, the 196 x 48 product logo, the
// tour's 27 x 27 close picture and the EQUIPMENT tab's 1288 x 664 background.
class EditorPictures
{
public:
    static juce::Image background();
    static juce::Image logo();
    static juce::Image wizardClose();
    // Drawn by the tab at (-5, 10): the toolbar band, the recessed rail
    // behind the chain row, the frame of the unit area and the favourites
    // strip, each at the place the tab's layout gives it.
    static juce::Image equipTabBackground();
};
