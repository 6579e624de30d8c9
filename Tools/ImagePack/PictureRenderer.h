#pragma once

#include "PictureRow.h"

#include <juce_graphics/juce_graphics.h>

namespace rkw::imagepack
{
// Draws the placeholder artwork of one manifest row: all frames stacked
// vertically, each marked with its index in the top-left corner (unless the
// row says code=no, as the look-and-feel's stretched plates do).
class PictureRenderer
{
public:
    static juce::Image render (const PictureRow& pic);

    // The face used for labels: the first of the preferred faces the machine has.
    static juce::String labelTypeface();

private:
    static void drawFrame (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area);
};
}
