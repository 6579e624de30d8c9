#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A hyperlink that opens its page with xdg-open, started without a shell,
// and only for a well-formed absolute http or https address.
class WebLinkButton : public juce::HyperlinkButton
{
public:
    WebLinkButton() = default;

    // The page to open; kept as text, so that no URL object is copied per step.
    void setAddress (const juce::String& address) { pageAddress = address; }
    const juce::String& getAddress() const { return pageAddress; }

    static bool isOpenable (const juce::URL& url);
    static bool openInBrowser (const juce::URL& url);

protected:
    void clicked() override;

private:
    juce::String pageAddress;
};
