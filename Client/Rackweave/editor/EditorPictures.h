#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's own pictures, drawn once and then kept in the framework's
// image cache: the 1330 x 900 background, the 196 x 48 product logo and the
// tour's 27 x 27 close picture.
class EditorPictures
{
public:
    static juce::Image background();
    static juce::Image logo();
    static juce::Image wizardClose();
};
