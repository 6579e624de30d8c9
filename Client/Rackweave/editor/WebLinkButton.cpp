/*
 * Hands a link to the desktop's browser: a click builds a URL from the stored text, and only one
 * that passes the check is launched.
 */
#include "WebLinkButton.h"

bool WebLinkButton::isOpenable (const juce::URL& url)
{
    const auto text = url.toString (true);
    const auto scheme = url.getScheme();
    return url.isWellFormed() && (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty()
           && ! text.containsAnyOf (" \t\r\n\"'`");
}

bool WebLinkButton::openInBrowser (const juce::URL& url)
{
    if (! isOpenable (url))
    {
        juce::Logger::writeToLog (" web link refused: not an http or https address");
        return false;
    }
    juce::ChildProcess browser;
    // Flags of 0 capture no output; the browser outlives this local object.
    return browser.start (juce::StringArray { "xdg-open", url.toString (true) }, 0);
}

void WebLinkButton::clicked()
{
    openInBrowser (juce::URL (pageAddress));
}
