#pragma once

#include <juce_graphics/juce_graphics.h>

namespace rkw::test
{
// Writes image as folder/<name>.png for a person to look at, replacing an
// earlier picture of that name; returns the file.
juce::File writePicture (const juce::Image& image, const juce::File& folder, const juce::String& name);
}
