/*
 * Draws a 32-bit mask as a row or column of segments. The constructor fixes the rectangles from
 * the layout, while paint reads colours and shape from it each time, so the description must
 * outlive the bar. setBits repaints only when the mask changes, and without a description nothing
 * is drawn.
 */
#include "FillBitMapIndicator.h"

FillBitMapIndicator::FillBitMapIndicator (int index, const FillBitMapDesc* description)
    : meterIndex (index), desc (description)
{
    if (desc == nullptr)
        return;
    for (int i = 0; i < desc->count; ++i)
    {
        // Truncated from the full product, so rounding does not build up: spacing 7.5 gives 0, 7,
        // 15, 22.
        const int offset = (int) ((float) i * desc->spacing);
        rects.push_back (desc->horizontal ? juce::Rectangle<int> (desc->x + offset, desc->y, desc->width, desc->height)
                                          : juce::Rectangle<int> (desc->x, desc->y + offset, desc->width, desc->height));
    }
}

void FillBitMapIndicator::setBits (int32_t newBits)
{
    if (newBits == bits)
        return;
    bits = newBits;
    repaint();
}

int FillBitMapIndicator::bitOfSegment (int segment) const
{
    if (desc == nullptr)
        return 0;
    // With 8 segments, segment 0 shows bit 7, or bit 0 when reversed.
    return desc->reversed ? segment : desc->count - 1 - segment;
}

bool FillBitMapIndicator::isSegmentLit (int segment) const
{
    // Bits beyond the 32nd wrap round, as the mask has only 32.
    const int bit = ((bitOfSegment (segment) % 32) + 32) % 32;
    // Bit 33 tests mask bit 1, though paint still looks up its colour at entry 33.
    return (((uint32_t) bits >> bit) & 1u) != 0;
}

void FillBitMapIndicator::paint (juce::Graphics& g)
{
    if (desc == nullptr)
        return;
    for (int i = 0; i < (int) rects.size(); ++i)
    {
        const int b = bitOfSegment (i);
        const bool lit = isSegmentLit (i);
        // A description with too few on-colours draws the missing ones unlit rather than reading past the end.
        const uint32_t colour = lit && b >= 0 && (size_t) b < desc->onColours.size() ? desc->onColours[(size_t) b] : desc->offColour;
        g.setColour (juce::Colour (colour));
        if (desc->shape == 1)
            g.fillRoundedRectangle (rects[(size_t) i].toFloat(), (float) desc->height * 0.5f);
        else
            g.fillRect (rects[(size_t) i]);
    }
}
