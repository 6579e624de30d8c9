#pragma once

#include <juce_core/juce_core.h>

namespace rkw::imagepack
{
// One row of a manifest: a picture to write below the pack's root folder.
struct PictureRow
{
    juce::String path;          // relative to the pack root, '/' separated
    juce::String kind;          // knob, selector, toggle, lamp, meter, needle, background, thumb, plate, handle, radio
    int frames = 1;             // stacked vertically, frame 0 at the top
    int frameWidth = 0;
    int frameHeight = 0;
    juce::StringPairArray options;   // key=value extras (title, colour, state, code, ...)
    juce::StringArray outlines;      // "x,y,w,h" control outlines for backgrounds
    juce::String source;             // "file:line" for messages
};
}
