#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace rkw::imagepack
{
// One row of a manifest: a picture to write below the pack's root folder.
struct PictureRow
{
    juce::String path;          // relative to the pack root, '/' separated
    juce::String kind;          // knob, selector, toggle, lamp, meter, needle, background, thumb, plate, handle, radio, glyph
    int frames = 1;             // stacked vertically, frame 0 at the top
    int frameWidth = 0;
    int frameHeight = 0;
    juce::StringPairArray options;   // key=value extras (title, colour, state, code, ...)
    juce::StringArray outlines;      // "x,y,w,h" outlines of unbound widgets for backgrounds
    // Bound controls of a background: where each stands and the name of its
    // parameter, printed beside it.
    struct Control
    {
        juce::Rectangle<int> bounds;
        juce::String name;
    };
    std::vector<Control> controls;
    juce::String source;             // "file:line" for messages
};
}
