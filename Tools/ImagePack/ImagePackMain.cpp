// rkw_imagepack: writes the placeholder picture pack that the panels load.
//   rkw_imagepack --out <pack root> [--stamp <file>] [--no-frame-codes] <manifest or folder of *.manifest>...
#include "ManifestReader.h"
#include "PictureRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <set>

using namespace rkw::imagepack;

namespace
{
// Encodes into memory first, so that the result can be compared with the file on disk before
// anything there changes. Returns true for an unchanged file too, and false when the folder, the
// encoder or the write fails.
bool writePicture (const juce::Image& image, const juce::File& target)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::MemoryOutputStream encoded;
    const bool jpeg = target.hasFileExtension ("jpg;jpeg");
    if (jpeg)
    {
        juce::JPEGImageFormat format;
        format.setQuality (0.92f);
        if (! format.writeImageToStream (image, encoded))
            return false;
    }
    else
    {
        juce::PNGImageFormat format;
        if (! format.writeImageToStream (image, encoded))
            return false;
    }

    // Leave an unchanged file alone so that builds depending on it stay up to date.
    if (target.existsAsFile() && target.getSize() == (juce::int64) encoded.getDataSize())
    {
        juce::MemoryBlock existing;
        if (target.loadFileAsData (existing) && existing == encoded.getMemoryBlock())
            return true;
    }

    // Written beside the target and renamed over it, so a reader never sees half a picture.
    juce::TemporaryFile temp (target);
    // Leaving here deletes the temporary file, and the old picture stays as it was.
    if (! temp.getFile().replaceWithData (encoded.getData(), encoded.getDataSize()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

// A folder gives the manifests directly inside it. Any other argument comes back as a file whether
// it exists or not, and main reports the missing ones.
juce::Array<juce::File> manifestFiles (const juce::String& argument)
{
    const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    if (f.isDirectory())
    {
        auto files = f.findChildFiles (juce::File::findFiles, false, "*.manifest");
        // A folder scan promises no order, and the order here sets that of the rows and the
        // messages.
        files.sort();
        return files;
    }
    return { f };
}
}

int main (int argc, char** argv)
{
    // JUCE must be set up before fonts and images are used, and stay so until the last picture is
    // drawn.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File root, stamp;
    juce::Array<juce::File> manifests;
    bool frameCodes = true;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (juce::CharPointer_UTF8 (argv[i]));
        if (arg == "--no-frame-codes")
            frameCodes = false;
        else if ((arg == "--out" || arg == "--stamp") && i + 1 < argc)
        {
            // An absolute path is taken as it is, a relative one is resolved against the working
            // directory. The increment consumes the value, so the loop does not read it as a
            // manifest.
            const auto value = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[++i])));
            (arg == "--out" ? root : stamp) = value;
        }
        else
            manifests.addArray (manifestFiles (arg));
    }

    if (root == juce::File() || manifests.isEmpty())
    {
        std::cerr << "usage: rkw_imagepack --out <pack root> [--stamp <file>] [--no-frame-codes] <manifest | folder>...\n";
        return 2;
    }

    std::vector<PictureRow> pics;
    // Problems of all manifests are gathered before the first picture is drawn: one bad row ends
    // the run with 1 and no picture written.
    juce::StringArray problems;
    for (auto& manifest : manifests)
    {
        if (! manifest.existsAsFile())
        {
            problems.add (manifest.getFullPathName() + ": no such manifest");
            continue;
        }
        problems.addArray (ManifestReader::parse (manifest.loadFileAsString(), manifest.getFileName(), pics));
    }

    // Two rows with one path would write the same file, the later over the earlier.
    std::set<juce::String> seen;
    for (auto& pic : pics)
        if (! seen.insert (pic.path).second)
            problems.add (pic.source + ": picture listed twice: " + pic.path);

    for (auto& p : problems)
        std::cerr << "rkw_imagepack: " << p << "\n";
    if (! problems.isEmpty())
        return 1;

    int written = 0;
    for (auto& pic : pics)
    {
        const auto target = root.getChildFile (pic.path);
        // A failure here ends the run, but the pictures written before it stay.
        if (! target.isAChildOf (root) || ! writePicture (PictureRenderer::render (pic, frameCodes), target))
        {
            std::cerr << "rkw_imagepack: " << pic.source << ": cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
        ++written;
    }

    // Written only after every picture succeeded; the count includes files left alone as
    // unchanged.
    if (stamp != juce::File())
        stamp.replaceWithText (juce::String (written) + " pictures\n");
    std::cout << "rkw_imagepack: " << written << " pictures below " << root.getFullPathName() << "\n";
    return 0;
}
