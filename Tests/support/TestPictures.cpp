/*
 * Deletes any earlier file first, because FileOutputStream would append to it; the file is
 * returned even when it couldn't be opened.
 */
#include "TestPictures.h"

namespace rkw::test
{
juce::File writePicture (const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
}
