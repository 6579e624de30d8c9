#include "TypefaceResolver.h"

juce::String TypefaceResolver::resolve (const juce::String& wantedFace)
{
    // Listing the fonts is slow; the list does not change while we run.
    static const juce::StringArray available = juce::Font::findAllTypefaceNames();
    for (auto& face : { wantedFace, juce::String ("Liberation Sans"), juce::String ("DejaVu Sans") })
        if (available.contains (face, true))
            return face;
    return juce::Font::getDefaultSansSerifFontName();
}
