#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace rkw
{
// The fixed tables the session applies: refusal reasons, activity texts,
// the format a server forces, the plug-in format names.
class SessionTables
{
public:
    enum class ActivityReaction { none, stopIdleTimers, restartAndReset, restart };

    // The status text of a refusal reason; null for a reason not listed.
    static const char* refusalTextFor (const std::string& info);
    static ActivityReaction activityReactionFor (const juce::String& text);
    // The "format" setting a server asks for at the host rate; current when
    // the server forces nothing or the rate has no lossless format.
    static int wantedFormatFor (const juce::String& serverName, double sampleRate, int current);
    // The name of the plug-in format by the framework's wrapper type.
    static const char* pluginFormatName (int wrapperType);
};
}
