#include "WebPageOpener.h"

bool WebPageOpener::isAcceptable (const juce::String& address)
{
    if (! (address.startsWith ("https://") || address.startsWith ("http://")))
        return false;
    for (auto c : address)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '$' || c == '\\')
            return false;
    const juce::URL url (address);
    return url.isWellFormed() && url.getDomain().isNotEmpty();
}

bool WebPageOpener::open (const juce::String& address)
{
    if (! isAcceptable (address))
    {
        juce::Logger::writeToLog (" web page, address refused: " + address.substring (0, 200).quoted());
        return false;
    }
    juce::ChildProcess browser;
    if (! browser.start (juce::StringArray { "xdg-open", address }, 0))
    {
        juce::Logger::writeToLog (" web page, no browser could be started");
        return false;
    }
    return true;
}

juce::String WebPageOpener::settingName (const juce::String& kind, const juce::String& modelCode)
{
    return kind + "Page_" + modelCode;
}
