/*
 * Finds panel pictures on disk or in the compiled-in data and cuts them into parts. Both sources
 * go through JUCE's ImageCache, so repeated requests can share one decoded image. Failures come
 * back as null images, which the cutters accept, so callers can chain loading and cutting without
 * a check in between.
 */
#include "PanelImages.h"

#include "DataPaths.h"
#include "PanelBinaryData.h"

juce::File PanelImages::getEquipmentFolder()
{
    return rkw::DataPaths::equipmentImagesFolder();
}

juce::Image PanelImages::load (const juce::String& relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWithChar ('/'))
        return {};
    // Empty segments are refused as well: "a//b.png" splits into "a", "" and "b.png".
    for (auto& segment : juce::StringArray::fromTokens (relativePath, "/", ""))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return {};

    const auto folder = getEquipmentFolder();
    const auto file = folder.getChildFile (relativePath);
    // getChildFile takes an absolute path as it is, and on Windows "C:/b.png" passes the checks
    // above, so the result is tested against the folder too.
    if (! file.isAChildOf (folder) || ! file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

juce::Image PanelImages::builtin (const juce::String& name)
{
    int size = 0;
    for (int i = 0; i < PanelBinaryData::namedResourceListSize; ++i)
        if (name == PanelBinaryData::originalFilenames[i])
            if (const char* data = PanelBinaryData::getNamedResource (PanelBinaryData::namedResourceList[i], size))
                return juce::ImageCache::getFromMemory (data, size);
    return {};
}

PanelImages::FilmStrip PanelImages::cutFilmStrip (const juce::Image& picture, int numFrames)
{
    FilmStrip strip;
    const int n = juce::jmax (0, numFrames);
    strip.frames.resize ((size_t) n);
    if (picture.isNull() || n == 0)
        return strip;

    strip.frameWidth = picture.getWidth();
    // Whole pixels: a height of 100 in 3 frames gives 33, and the last row is unused. With fewer
    // rows than frames the height is 0 and the frames stay null.
    strip.frameHeight = picture.getHeight() / n;
    if (strip.frameHeight == 0)
        return strip;
    for (int i = 0; i < n; ++i)
        strip.frames[(size_t) i] = picture.getClippedImage ({ 0, i * strip.frameHeight, strip.frameWidth, strip.frameHeight });
    return strip;
}

PanelImages::TwoState PanelImages::cutTwoState (const juce::Image& picture)
{
    TwoState halves;
    if (picture.isNull() || picture.getHeight() < 2)
        return halves;
    // An odd height loses its last row: 5 gives rows 0-1 and 2-3.
    const int half = picture.getHeight() / 2;
    halves.off = picture.getClippedImage ({ 0, 0, picture.getWidth(), half });
    halves.on = picture.getClippedImage ({ 0, half, picture.getWidth(), half });
    return halves;
}
