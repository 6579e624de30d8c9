/*
 * Finds the web site's address and credential, and sends form POSTs to it on the calling thread.
 * WebServiceConfig::fromEnvironment merges the user's file with the environment, and
 * WebService::post checks the address before each request, so a bad one becomes a refusal text
 * instead of a connection. Inside a thread-pool job, a second thread watches for the job's exit
 * request and breaks off the blocked transfer. The two threads share the stream and two atomic
 * flags, and the watcher is joined before the reply is returned.
 */
#include "WebService.h"

#include "BoundedXml.h"
#include "DataPaths.h"
#include "Utf8Text.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rkw
{
namespace
{
// Trimmed, so a variable holding only blanks counts as not set and does not override the file.
juce::String environmentValue (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {}).trim();
}

bool isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "::1")
        return true;
    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789") || part.length() > 3 || part.getIntValue() > 255)
            return false;
    return true;
}
}

//==============================================================================
juce::File WebServiceConfig::userConfigFile()
{
    return DataPaths::getBaseFolder (DataPaths::Base::user)
        .getChildFile (DataPaths::dataFolder)
        .getChildFile ("webservice.xml");
}

// Each value is overridden by itself, so the address may come from the environment and the
// credential from the file. A file that does not parse or has another root element is ignored.
WebServiceConfig WebServiceConfig::fromEnvironment()
{
    WebServiceConfig config;
    const auto file = userConfigFile();
    if (file.existsAsFile())
    {
        if (auto xml = BoundedXml::parse (Utf8Text::fromFile (file)); xml != nullptr && xml->hasTagName ("webService"))
        {
            config.baseUrl = xml->getStringAttribute ("url").trim();
            config.credential = xml->getStringAttribute ("credential").trim();
        }
    }
    if (auto url = environmentValue ("RACKWEAVE_WEB_URL"); url.isNotEmpty())
        config.baseUrl = url;
    if (auto credential = environmentValue ("RACKWEAVE_WEB_CREDENTIAL"); credential.isNotEmpty())
        config.credential = credential;
    if (config.baseUrl.isNotEmpty() && ! config.baseUrl.endsWithChar ('/'))
        config.baseUrl << "/";
    return config;
}

bool WebServiceConfig::isAcceptableAddress (const juce::String& url, juce::String& reason)
{
    if (url.isEmpty())
    {
        reason = "no web service address configured";
        return false;
    }
    // -1 means no "://" at all and 0 means nothing in front of it; both count as a missing scheme.
    const int schemeEnd = url.indexOf ("://");
    if (schemeEnd <= 0)
    {
        reason = "web service address without a scheme";
        return false;
    }
    const auto scheme = url.substring (0, schemeEnd).toLowerCase();
    const auto rest = url.substring (schemeEnd + 3);
    // Cut at the first "/", "?" or "#", so an "@" in the path is allowed while one before the host
    // is caught below.
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);
    // A user name or password in the address would travel into logs and
    // error texts; the credential has its own setting.
    if (authority.containsChar ('@'))
    {
        reason = "web service address must not hold a user name or password";
        return false;
    }
    juce::String host;
    // An IPv6 address holds colons itself: "[::1]:8080" must give "::1", where cutting at the
    // first colon would leave only "[".
    if (authority.startsWithChar ('['))
        host = authority.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
    else
        host = authority.upToFirstOccurrenceOf (":", false, false);
    if (host.isEmpty())
    {
        reason = "web service address without a host";
        return false;
    }
    if (scheme == "https")
        return true;
    if (scheme == "http" && isLoopbackHost (host))
        return true;
    reason = "web service address refused, https is required for " + host;
    return false;
}

//==============================================================================
WebService::WebService (WebServiceConfig c) : config (std::move (c))
{
}

juce::String WebService::encodeForm (const Form& form)
{
    juce::String body;
    for (auto& [name, value] : form)
    {
        if (body.isNotEmpty())
            body << "&";
        body << juce::URL::addEscapeChars (name, true) << "=" << juce::URL::addEscapeChars (value, true);
    }
    return body;
}

juce::String WebService::requestHeaders (const juce::String& credential, bool withContentTypeLine)
{
    juce::String headers;
    if (credential.isNotEmpty())
        headers << "Authorization:Basic " << juce::Base64::toBase64 (credential) << "\r\n";
    if (withContentTypeLine)
        headers << "Content-Type:application/x-www-form-urlencoded\r\n";
    return headers;
}

WebService::Reply WebService::post (const juce::String& path, const Form& form, bool withContentTypeLine) const
{
    Reply reply;
    juce::String reason;
    if (! WebServiceConfig::isAcceptableAddress (config.baseUrl, reason))
    {
        juce::Logger::writeToLog (" web service, " + reason);
        reply.refusal = reason;
        return reply;
    }

    // The stream posts either way; an empty form is left out because JUCE
    // copies an empty body through a null pointer.
    auto url = juce::URL (config.baseUrl + path);
    if (! form.empty())
        url = url.withPOSTData (encodeForm (form));
    juce::WebInputStream stream (url, true);
    // No redirects: a POST must not be re-sent elsewhere, perhaps without https.
    stream.withExtraHeaders (requestHeaders (config.credential, withContentTypeLine))
        .withConnectionTimeout (config.requestTimeoutMs)
        .withNumRedirectsToFollow (0);

    // finished tells the watcher to stop; cancelled tells this thread that the watcher, not the
    // server, ended the transfer.
    std::atomic<bool> finished { false }, cancelled { false };
    std::thread watcher;
    // Outside a pool job there is nobody to ask for an exit, so no watcher runs and the request
    // goes on to its own end.
    if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
    {
        watcher = std::thread ([&stream, &finished, &cancelled, job] {
            while (! finished.load())
            {
                if (job->shouldExit())
                {
                    cancelled.store (true);
                    // Called from the watcher while the other thread may be blocked in connecting
                    // or reading; this is what makes that call return early.
                    stream.cancel();
                    return;
                }
                // An exit request is noticed after about 20 ms, and a finished request may wait as
                // long for the watcher to wake.
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        });
    }

    if (stream.connect (nullptr) && ! stream.isError())
    {
        reply.connected = true;
        juce::MemoryOutputStream body;
        // -1 reads to the end of the stream. The bytes are gathered first and turned into text
        // once, so no UTF-8 sequence is split between two reads.
        body.writeFromInputStream (stream, -1);
        reply.body = Utf8Text::fromBytes (body.getData(), body.getDataSize());
    }
    // Must be set before the join, or the watcher would go on polling and the join would not
    // return. The join in turn must come before the stream is destroyed, because the watcher holds
    // a reference to it.
    finished.store (true);
    if (watcher.joinable())
        watcher.join();
    // Final once the watcher has been joined. Anything already received is dropped, so a caller
    // never sees half a body as a reply.
    if (cancelled.load())
        return { false, true, {} };
    return reply;
}
}
