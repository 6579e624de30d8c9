#pragma once

#include <juce_core/juce_core.h>

// Opens a web page in the user's browser for the panels' help and maker
// buttons. The address comes from a setting, so it is checked first: only a
// well-formed absolute http or https address without quotes, back quotes,
// "$", back slashes, blanks or control characters is handed to xdg-open, as
// one argument and without a shell.
class WebPageOpener
{
public:
    static bool isAcceptable (const juce::String& address);

    // False (and a log line) when the address is refused or no browser starts.
    static bool open (const juce::String& address);

    // The setting that holds a unit's page: "<kind>Page_<MODEL>", for example
    // "makerPage_LG_AR1" or "productPage_MA_VAMU".
    static juce::String settingName (const juce::String& kind, const juce::String& modelCode);
};
