#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace rkw
{
// Where the service's web site is and how the client authorises itself to
// it. Both values are configuration read at run time, never built in: the
// environment (RACKWEAVE_WEB_URL, RACKWEAVE_WEB_CREDENTIAL) wins over the
// user's file "webservice.xml" in the data folder (root "webService" with the
// attributes "url" and "credential").
struct WebServiceConfig
{
    // Ends with "/"; the REST paths are appended to it.
    juce::String baseUrl;
    // "account:application-password" for HTTP Basic; empty sends no
    // Authorization header. Never logged.
    juce::String credential;
    int requestTimeoutMs = 10000;

    static WebServiceConfig fromEnvironment();
    static juce::File userConfigFile();

    // https, or plain http to a loopback host only; no user name or password
    // inside the address. Says why not in reason.
    static bool isAcceptableAddress (const juce::String& url, juce::String& reason);
};

// Form-encoded POSTs to the service's REST interface with HTTP Basic
// authorisation. The HTTP status is not looked at: only the body counts.
class WebService
{
public:
    using Form = std::vector<std::pair<juce::String, juce::String>>;

    struct Reply
    {
        // False when no connection to the web site could be made.
        bool connected = false;
        // The pool job running the request was asked to exit and the request dropped.
        bool cancelled = false;
        // Why nothing was sent, when the configured address was refused
        // ("no web service address configured", ...); empty otherwise.
        juce::String refusal;
        juce::String body;
    };

    static constexpr const char* userPath = "wp-json/rkw/v1/user";
    static constexpr const char* addPath = "wp-json/rkw/v1/add";
    static constexpr const char* serversPath = "wp-json/rkw/v1/servers";

    explicit WebService (WebServiceConfig config);

    // Blocks for up to the time-out to connect, then reads the whole reply.
    // withContentTypeLine adds the explicit "Content-Type:" request line.
    // Run from a thread-pool job, the request is dropped as soon as the job
    // is asked to exit, so that its owner can be torn down.
    Reply post (const juce::String& path, const Form& form, bool withContentTypeLine) const;

    const WebServiceConfig& getConfig() const { return config; }

    // "a=1&b=2" with every byte outside the unreserved set escaped.
    static juce::String encodeForm (const Form& form);
    // The request's header lines, CR LF ended.
    static juce::String requestHeaders (const juce::String& credential, bool withContentTypeLine);

private:
    WebServiceConfig config;
};
}
