// libFuzzer harness for downloads: a WavPack block stream, cut into data
// messages, decoded into a file that replaces the target only when the
// download is complete. Byte 0 picks the target's extension (bits 0-1) and
// whether the server announced a length (bit 2, then bytes 1-2 are it);
// each record (FuzzRecords) is one data message. Whatever the stream, the
// target afterwards holds either its previous contents or exactly the
// decoded frames, and no temporary file is left behind.
#include "AudioFileReceive.h"
#include "FuzzEnvironment.h"
#include "FuzzRecords.h"

#include <stdexcept>

using rkw::fuzz::FuzzEnvironment;
using rkw::fuzz::FuzzRecords;

namespace
{
const char* const extensions[] = { "wav", "aiff", "aif", "WAV" };
const char* const previousContents = "the previous download";
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzRecords input (data, size);
    const auto choice = input.byte();
    juce::int64 total = 0;
    if ((choice & 4) != 0)
    {
        total = input.byte();
        total |= juce::int64 (input.byte()) << 8;
    }

    const auto folder = FuzzEnvironment::scratchFolder ("download");
    const auto target = folder.getChildFile (juce::String ("mix.") + extensions[choice & 3]);
    target.replaceWithText (previousContents);

    juce::int64 written = 0;
    bool failed = false;
    {
        rkw::AudioFileReceive receive (target, 1234, total);
        receive.setComplete();
        FuzzRecords::Record record;
        while (input.next (record))
        {
            try
            {
                receive.push (record.data, int (record.size));
            }
            catch (const std::runtime_error&)
            {
                failed = true;
                break;
            }
        }
        written = receive.getSamplesWritten();
    }

    FuzzEnvironment::require (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 1
                                  && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1,
                              "the download leaves no file but its target");

    if (failed || (total > 0 && written < total))
    {
        FuzzEnvironment::require (target.loadFileAsString() == previousContents, "an incomplete download keeps the target as it was");
        return 0;
    }
    // A stream that decoded nothing may leave the target alone.
    if (written == 0 && target.loadFileAsString() == previousContents)
        return 0;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (target));
    FuzzEnvironment::require (reader != nullptr, "a complete download is a readable audio file");
    FuzzEnvironment::require (reader->lengthInSamples == written, "the file holds every decoded frame");
    return 0;
}
