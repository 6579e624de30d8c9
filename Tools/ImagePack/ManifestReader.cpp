/*
 * Turns manifest text into picture rows, one line at a time. Each line loses its comment, is cut
 * into fields, has its four fixed fields checked in a chain, and only then has its options read. A
 * line with a problem adds a message and no row, and reading goes on with the next line, so one
 * run reports the problems of the whole text. Rows are appended to the caller's vector, which lets
 * several manifests share it.
 */
#include "ManifestReader.h"

namespace rkw::imagepack
{
namespace
{
// Cuts at blanks outside quotes and drops the quotes themselves: control="1,2,3,4,Low Cut" becomes
// the single field control=1,2,3,4,Low Cut. The flag any records that a field has begun, so a pair
// of quotes with nothing inside gives an empty field while a run of blanks gives none.
juce::StringArray splitFields (const juce::String& line)
{
    juce::StringArray fields;
    juce::String current;
    bool quoted = false, any = false;
    for (auto c : line)
    {
        if (c == '"')
        {
            quoted = ! quoted;
            any = true;
        }
        else if (! quoted && juce::CharacterFunctions::isWhitespace (c))
        {
            if (any)
                fields.add (current);
            current.clear();
            any = false;
        }
        else
        {
            current << juce::String::charToString (c);
            any = true;
        }
    }
    if (any)
        fields.add (current);
    return fields;
}

// A path must stay below the pack root: no absolute paths, no empty, "." or ".." segments.
bool isSafeRelativePath (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar ('\\') || path.containsChar (':'))
        return false;
    // A doubled or trailing slash shows up here as an empty segment.
    for (auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return true;
}

// The frame count a file name states with a "_<N>f" part ("knob_90f.png"
// says 90), or -1 when it states none.
int framesNamedIn (const juce::String& path)
{
    const auto stem = path.fromLastOccurrenceOf ("/", false, false).upToFirstOccurrenceOf (".", false, false);
    const auto parts = juce::StringArray::fromTokens (stem, "_", "");
    // Starts at 1, so text before the first underscore never counts as a frame count. The first
    // match wins: "a_10f_20f" gives 10.
    for (int i = 1; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        if (part.length() >= 2 && part.endsWithChar ('f') && part.dropLastCharacters (1).containsOnly ("0123456789"))
            return part.dropLastCharacters (1).getIntValue();
    }
    return -1;
}
}

juce::StringArray ManifestReader::knownKinds()
{
    // PictureRenderer::drawFrame branches on these same words. A kind added here alone would pass
    // parsing and give a blank picture.
    return { "knob", "selector", "toggle", "lamp", "meter", "needle", "background", "thumb", "plate", "handle", "radio",
             "glyph" };
}

juce::StringArray ManifestReader::parse (const juce::String& text, const juce::String& sourceName,
                                         std::vector<PictureRow>& out)
{
    juce::StringArray problems;
    const auto kinds = knownKinds();
    int lineNumber = 0;
    for (auto line : juce::StringArray::fromLines (text))
    {
        // Counted before blank and comment lines are skipped, so messages carry the line number an
        // editor shows.
        ++lineNumber;
        const auto where = sourceName + ":" + juce::String (lineNumber);
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;

        const auto fields = splitFields (line);
        if (fields.size() < 4)
        {
            problems.add (where + ": expected path, kind, frames and size");
            continue;
        }

        PictureRow pic;
        pic.source = where;
        pic.path = fields[0];
        pic.kind = fields[1];
        // getIntValue reads "12a" as 12 and plain letters as 0, which is why the checks below also
        // look at the text of the field.
        pic.frames = fields[2].getIntValue();
        const auto size = fields[3];
        // "120x40" gives 120 and 40. Without an x the height is read from an empty string, becomes
        // 0 and is refused below.
        pic.frameWidth = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
        pic.frameHeight = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();

        // Only the first problem in this chain is reported for a line. The frames=sheet waiver is
        // looked up in the raw line because the options are not read yet. The last test bounds the
        // whole strip, not one frame: 128 frames of height 512 make 65536 and just pass.
        if (! isSafeRelativePath (pic.path))
            problems.add (where + ": path must be relative and stay inside the pack: " + pic.path);
        else if (! kinds.contains (pic.kind))
            problems.add (where + ": unknown kind: " + pic.kind);
        else if (! fields[2].containsOnly ("0123456789") || pic.frames < 1 || pic.frames > 4096)
            problems.add (where + ": frame count must be 1 to 4096: " + fields[2]);
        else if (const int named = framesNamedIn (pic.path);
                 named >= 0 && named != pic.frames && ! line.contains (" frames=sheet"))
            problems.add (where + ": the file name says " + juce::String (named) + " frames but the row has "
                          + fields[2] + ": " + pic.path);
        else if (! size.containsOnly ("0123456789x") || pic.frameWidth < 1 || pic.frameHeight < 1
                 || pic.frameWidth > 8192 || (int64_t) pic.frameHeight * pic.frames > 65536)
            problems.add (where + ": size must be WIDTHxHEIGHT of one frame: " + size);
        else
        {
            // Here one line can report several problems, and any of them drops the row. Outlines
            // and controls add up, while another key given twice keeps its last value.
            bool ok = true;
            for (int i = 4; i < fields.size(); ++i)
            {
                const auto key = fields[i].upToFirstOccurrenceOf ("=", false, false);
                const auto value = fields[i].fromFirstOccurrenceOf ("=", false, false);
                if (key.isEmpty() || ! fields[i].containsChar ('='))
                {
                    problems.add (where + ": option must be key=value: " + fields[i]);
                    ok = false;
                }
                else if (key == "outline")
                    pic.outlines.add (value);
                else if (key == "control")
                {
                    // The fifth piece only proves that a name is there: "10,20,30,40,Gain, dB"
                    // splits into six, and the name is still "Gain, dB".
                    const auto numbers = juce::StringArray::fromTokens (value, ",", "");
                    if (numbers.size() < 5)
                    {
                        problems.add (where + ": control must be x,y,w,h,name: " + value);
                        ok = false;
                        continue;
                    }
                    PictureRow::Control c;
                    c.bounds = { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                                 numbers[3].getIntValue() };
                    // The name is the rest, commas and all.
                    c.name = value.fromFirstOccurrenceOf (",", false, false)
                                 .fromFirstOccurrenceOf (",", false, false)
                                 .fromFirstOccurrenceOf (",", false, false)
                                 .fromFirstOccurrenceOf (",", false, false);
                    pic.controls.push_back (c);
                }
                else
                    pic.options.set (key, value);
            }
            if (ok)
                out.push_back (pic);
        }
    }
    return problems;
}
}
