#pragma once

#include "PictureRow.h"

#include <juce_graphics/juce_graphics.h>

namespace rkw::imagepack
{
// Draws the placeholder artwork of one manifest row: all frames stacked
// vertically. With frameCodes each frame carries its index in its top-left
// corner (unless the row says code=no, as the look-and-feel's stretched
// plates do), for tests that read back which frame a control shows; the
// pack a user sees is drawn without them.
class PictureRenderer
{
public:
    static juce::Image render (const PictureRow& pic, bool frameCodes = true);

    // The face used for labels: the first of the preferred faces the machine has.
    static juce::String labelTypeface();

private:
    static void drawFrame (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area);
};
}
