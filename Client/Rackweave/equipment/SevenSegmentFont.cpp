/*
 * Builds a typeface in memory whose digits are made of rectangles. createTypeface takes each
 * digit's bit mask from segmentsOf and has addSegment draw one rectangle per set bit, so bit n of
 * a mask and case n of the switch must stay the same segment.
 */
#include "SevenSegmentFont.h"

namespace
{
// Glyph outlines are in units of the font height, the baseline at y = 0.
constexpr float ascent = 0.8f;
constexpr float digitWidth = 0.56f;
constexpr float thickness = 0.08f;
constexpr float inset = 0.06f;

void addSegment (juce::Path& p, int segment)
{
    const float left = inset, right = digitWidth - inset, top = -ascent, middle = -ascent / 2.0f, bottom = 0.0f;
    const float h = thickness / 2.0f;
    switch (segment)
    {
        case 0: p.addRectangle (left + h, top, right - left - thickness, thickness); break;                   // a
        // Uprights end half a thickness from the middle line: this one spans y -0.76 to -0.44,
        // where the middle bar starts.
        case 1: p.addRectangle (right - thickness, top + h, thickness, middle - top - thickness); break;      // b
        case 2: p.addRectangle (right - thickness, middle + h, thickness, bottom - middle - thickness); break; // c
        case 3: p.addRectangle (left + h, bottom - thickness, right - left - thickness, thickness); break;    // d
        case 4: p.addRectangle (left, middle + h, thickness, bottom - middle - thickness); break;             // e
        case 5: p.addRectangle (left, top + h, thickness, middle - top - thickness); break;                   // f
        case 6: p.addRectangle (left + h, middle - h, right - left - thickness, thickness); break;            // g
        default: break;
    }
}
}

int SevenSegmentFont::segmentsOf (int digit)
{
    // For example, 2 is 0x5B: bits 0, 1, 3, 4 and 6, lighting a, b, d, e and g.
    static const int masks[] = { 0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F };
    return digit >= 0 && digit <= 9 ? masks[digit] : 0;
}

juce::Typeface::Ptr SevenSegmentFont::createTypeface()
{
    auto* face = new juce::CustomTypeface();
    face->setCharacteristics ("Seven Segment", ascent, false, false, ' ');
    for (int d = 0; d <= 9; ++d)
    {
        juce::Path p;
        for (int s = 0; s < 7; ++s)
            if ((segmentsOf (d) >> s) & 1)
                addSegment (p, s);
        face->addGlyph ((juce::juce_wchar) ('0' + d), p, digitWidth);
    }
    juce::Path minus;
    addSegment (minus, 6);
    face->addGlyph ('-', minus, digitWidth);
    juce::Path colon;
    colon.addRectangle (0.08f, -0.6f, thickness, thickness);
    colon.addRectangle (0.08f, -0.25f, thickness, thickness);
    // The narrower advance, 0.24, leaves 0.08 on either side of the dots.
    face->addGlyph (':', colon, 0.24f);
    // A space advances as far as a digit, so blanked positions keep their column.
    face->addGlyph (' ', juce::Path(), digitWidth);
    // The returned pointer takes over the reference-counted face, so nothing here deletes it.
    return juce::Typeface::Ptr (face);
}
