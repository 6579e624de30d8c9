/*
 * Turns typed text into the name to send, or an empty string for none.
 */
#include "BounceRename.h"

#include "LogText.h"
#include "SafeServerPath.h"

juce::String BounceRename::nameToSend (const juce::String& oldName, const juce::String& typed)
{
    auto name = typed.trim();
    if (name.isEmpty() || name == oldName)
        return {};

    if (oldName.containsChar ('.'))
    {
        // The extension includes its dot: for "take1.wav", "take2" becomes "take2.wav" and
        // "take2.mp3" becomes "take2.mp3.wav". The path check follows, so it covers the final
        // name.
        const auto extension = oldName.fromLastOccurrenceOf (".", true, false);
        if (extension.isNotEmpty() && ! name.endsWithIgnoreCase (extension))
            name += extension;
    }

    if (! rkw::SafeServerPath::isSafeSegment (name))
    {
        juce::Logger::writeToLog (" ERROR, bounce, rename refused, not a single name: \"" + rkw::LogText::outside (name) + "\"");
        return {};
    }
    return name;
}
