#pragma once

#include <juce_core/juce_core.h>

namespace rkw
{
// A name that comes from a server or the web, made safe to draw: control
// characters (a CR LF would split a menu row, an ESC shows as nothing) and
// the invisible direction marks, embeddings, overrides and isolates (which
// reorder the rest of the line) are shown as escapes such as "\r" or
// "\u202E"; everything else, other languages included, is kept as it is.
class DisplayText
{
public:
    static juce::String escapeControls (const juce::String& text) { return escape (text, false); }
    // True for the characters escapeControls replaces.
    static bool needsEscape (juce::juce_wchar c) noexcept;

    // The one escaping rule; the log also doubles every backslash, so that no
    // outside text can pose as one of its escapes.
    static juce::String escape (const juce::String& text, bool doubleBackslashes);
};
}
