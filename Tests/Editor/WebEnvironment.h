#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace rkw::test
{
// Points the product's web configuration at a stand-in for its own life.
class WebEnvironment
{
public:
    WebEnvironment (const juce::String& url, const juce::String& credential)
    {
        ::setenv ("RACKWEAVE_WEB_URL", url.toRawUTF8(), 1);
        ::setenv ("RACKWEAVE_WEB_CREDENTIAL", credential.toRawUTF8(), 1);
    }
    ~WebEnvironment()
    {
        ::unsetenv ("RACKWEAVE_WEB_URL");
        ::unsetenv ("RACKWEAVE_WEB_CREDENTIAL");
    }
};
}
