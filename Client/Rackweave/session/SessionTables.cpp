/*
 * Answers lookups in constant tables: a function searches or indexes its table and returns a
 * neutral value when nothing fits. Texts and server names must match as whole strings, case
 * included, and a miss gives null, none or the setting passed in. The tables are const, so the
 * functions share no changing state and can be called in any order.
 */
#include "SessionTables.h"

#include <algorithm>
#include <iterator>

namespace rkw
{
namespace
{
struct Refusal
{
    const char* info;
    const char* text;
};

// The whole text is compared, so the plain "blocked" row does not catch "blocked, too many
// accounts" and the order of the rows is free.
const Refusal refusals[] = {
    { "invalid plugin version", "Plugin update required - see website download page" },
    { "invalid channel count", "Invalid number of audio channels" },
    { "banned", "Account blocked, temporary or banned email address" },
    { "blocked, too many accounts", "Account blocked, maximum number of accounts exceeded" },
    { "blocked, too many computers", "Account blocked, computer limit exceeded" },
    { "blocked", "Account blocked" },
};

struct Activity
{
    const char* text;
    SessionTables::ActivityReaction reaction;
};

const Activity activities[] = {
    { "capture start", SessionTables::ActivityReaction::stopIdleTimers },
    { "load start", SessionTables::ActivityReaction::stopIdleTimers },
    { "processing start", SessionTables::ActivityReaction::stopIdleTimers },
    { "processing stop", SessionTables::ActivityReaction::restartAndReset },
    { "upload stop", SessionTables::ActivityReaction::restartAndReset },
    { "capture stop", SessionTables::ActivityReaction::restart },
};

// Servers that stream only the lossless 24-bit format of the host rate.
const char* const losslessServers[] = { "Dunmarrow Mastering", "Quillmoor" };

struct RateFormat
{
    double rate;
    int format;
};

const RateFormat losslessFormats[] = { { 44100.0, 1 }, { 48000.0, 2 }, { 88200.0, 3 }, { 96000.0, 4 } };

// The position is the wrapper type's number, so names must stay in step with that numbering: 2
// gives "VST3", 8 gives "LV2".
const char* const formatNames[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
}

const char* SessionTables::refusalTextFor (const std::string& info)
{
    const auto it = std::find_if (std::begin (refusals), std::end (refusals),
                                  [&] (const Refusal& r) { return info == r.info; });
    return it != std::end (refusals) ? it->text : nullptr;
}

SessionTables::ActivityReaction SessionTables::activityReactionFor (const juce::String& text)
{
    const auto it = std::find_if (std::begin (activities), std::end (activities),
                                  [&] (const Activity& a) { return text == a.text; });
    return it != std::end (activities) ? it->reaction : ActivityReaction::none;
}

// The rate must equal a table entry exactly: a listed server at 48000 Hz gets 2 whatever current
// is, while at 44099 or 192000 Hz current stays.
int SessionTables::wantedFormatFor (const juce::String& serverName, double sampleRate, int current)
{
    const bool forcing = std::any_of (std::begin (losslessServers), std::end (losslessServers),
                                      [&] (const char* name) { return serverName == name; });
    if (! forcing || sampleRate > 96000.0)
        return current;
    const auto it = std::find_if (std::begin (losslessFormats), std::end (losslessFormats),
                                  [&] (const RateFormat& f) { return f.rate == sampleRate; });
    return it != std::end (losslessFormats) ? it->format : current;
}

const char* SessionTables::pluginFormatName (int wrapperType)
{
    // Nine names make 0 to 8 valid; -1 or 9 gives an empty string instead of a read outside the
    // array.
    return wrapperType >= 0 && wrapperType < int (std::size (formatNames)) ? formatNames[wrapperType] : "";
}
}
