#include "MessagePump.h"
#include "WebService.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace rkw
{
namespace
{
TEST (WebService, OnlyHttpsExceptToLoopback)
{
    struct Row
    {
        const char* url;
        bool accepted;
    };
    const Row rows[] = {
        { "https://shop.example.com/", true },
        { "HTTPS://shop.example.com:8443/base/", true },
        { "http://127.0.0.1:8080/", true },
        { "http://127.10.0.3/", true },
        { "http://localhost:9000/", true },
        { "http://[::1]:9000/", true },
        { "http://shop.example.com/", false },
        { "http://192.0.2.1/", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://128.0.0.1/", false },
        { "http://127.0.0.256/", false },
        { "ftp://127.0.0.1/", false },
        { "https://user:pw@shop.example.com/", false },
        { "shop.example.com/", false },
        { "https:///path", false },
        { "", false },
    };
    for (auto& row : rows)
    {
        juce::String reason;
        EXPECT_EQ (WebServiceConfig::isAcceptableAddress (row.url, reason), row.accepted) << row.url;
        // An empty reason has to go with acceptance and a text with refusal. The string is new for
        // each row, so an earlier refusal cannot leak into this check.
        EXPECT_EQ (reason.isEmpty(), row.accepted) << row.url;
        // The refusal never repeats what could be a password.
        EXPECT_FALSE (reason.contains ("pw@")) << row.url;
    }
}

TEST (WebService, RefusedAddressSendsNothing)
{
    test::WebStandInProcess standIn (test::scriptWith());
    ASSERT_TRUE (standIn.isRunning());
    // The stand-in's port, but under a name that is not loopback and plain http.
    const WebService web (test::configFor ("http://192.0.2.1:" + juce::String (standIn.getPort()) + "/", {}));
    // The configured request time-out is 10000 ms, so returning within 1000 ms shows that post did
    // not sit waiting for the unreachable address.
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (web.post (WebService::serversPath, {}, false).connected);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_TRUE (standIn.requests().empty());
}

TEST (WebService, FormValuesAndHeaderLinesArriveExactly)
{
    test::WebStandInProcess standIn (test::scriptWith());
    ASSERT_TRUE (standIn.isRunning());
    // These values break if encoding is skipped or done twice: "+" could turn into a space, "&"
    // and "=" could split a field, and the literal "%20" must stay three characters. The empty
    // field must still arrive as a field.
    const WebService::Form form { { "email", "a+b@example.org" },
                                  { "password", "UzNj+cmV0/IHB3=" },
                                  { "note", "x&y=z %20 ü" },
                                  { "empty", "" } };

    struct Row
    {
        juce::String credential;
        bool contentTypeLine;
    };
    const Row rows[] = { { test::serviceCredential, true }, { {}, false } };
    for (auto& row : rows)
    {
        const WebService web (test::configFor (standIn.baseUrl(), row.credential));
        const auto reply = web.post ("wp-json/rkw/v1/nowhere", form, row.contentTypeLine);
        EXPECT_TRUE (reply.connected);
        EXPECT_TRUE (reply.body.contains ("rest_no_route"));

        const auto requests = standIn.requests();
        ASSERT_FALSE (requests.empty());
        const auto& r = requests.back();
        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.path, "/wp-json/rkw/v1/nowhere");
        ASSERT_EQ (r.form.size(), form.size());
        for (size_t i = 0; i < form.size(); ++i)
        {
            EXPECT_EQ (r.form[i].first, form[i].first);
            EXPECT_EQ (r.form[i].second, form[i].second);
        }
        const auto authLine = "Authorization:Basic " + juce::Base64::toBase64 (test::serviceCredential);
        EXPECT_EQ (r.rawHeaders.contains (authLine), row.credential.isNotEmpty());
        // The exact match above would miss a header with other contents, such as one built from an
        // empty credential, so this looks for the header name alone.
        bool anyAuthorization = false;
        for (auto& line : r.rawHeaders)
            anyAuthorization = anyAuthorization || line.startsWithIgnoreCase ("Authorization");
        EXPECT_EQ (anyAuthorization, row.credential.isNotEmpty());
        EXPECT_EQ (r.rawHeaders.contains ("Content-Type:application/x-www-form-urlencoded"), row.contentTypeLine);
    }
}

TEST (WebService, APoolJobAskedToExitDropsItsRequest)
{
    test::WebStandInProcess standIn (test::scriptWith ({}, R"("routes": { "servers": { "hang": true } })"));
    ASSERT_TRUE (standIn.isRunning());
    const WebService web (test::configFor (standIn.baseUrl(), test::serviceCredential));
    // The flags and the service are declared before the pool, so they are destroyed after it and
    // the job's references stay valid.
    std::atomic<bool> cancelled { false }, returned { false };
    juce::ThreadPool pool (1);
    pool.addJob ([&] {
        const auto reply = web.post (WebService::serversPath, {}, false);
        cancelled = reply.cancelled;
        returned = true;
    });
    // The job must already be inside post when it is asked to exit. Removed while still queued, it
    // would never run and both flags would stay false.
    ASSERT_TRUE (test::pumpUntil ([&] { return ! standIn.requests().empty(); }, test::failAfterMs));
    ASSERT_EQ (standIn.requests().size(), 1u);
    const auto started = juce::Time::getMillisecondCounter();
    // This signals the running job and waits up to 3000 ms for it. Finishing within 2000 ms rules
    // out the 10000 ms request time-out as the reason post returned.
    EXPECT_TRUE (pool.removeAllJobs (true, 3000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    EXPECT_TRUE (returned);
    EXPECT_TRUE (cancelled);
}

TEST (WebService, ConfigurationFromTheUserFileAndTheEnvironment)
{
    ::unsetenv ("RACKWEAVE_WEB_URL");
    ::unsetenv ("RACKWEAVE_WEB_CREDENTIAL");
    const auto file = WebServiceConfig::userConfigFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();

    auto config = WebServiceConfig::fromEnvironment();
    EXPECT_TRUE (config.baseUrl.isEmpty());
    EXPECT_TRUE (config.credential.isEmpty());
    EXPECT_EQ (config.requestTimeoutMs, 10000);

    juce::XmlElement xml ("webService");
    xml.setAttribute ("url", "https://shop.example.com/site");
    xml.setAttribute ("credential", "fileuser:filepw");
    ASSERT_TRUE (xml.writeTo (file));
    config = WebServiceConfig::fromEnvironment();
    // The address was written without a final slash and comes back with one.
    EXPECT_EQ (config.baseUrl, "https://shop.example.com/site/");
    EXPECT_EQ (config.credential, "fileuser:filepw");

    ::setenv ("RACKWEAVE_WEB_URL", "http://127.0.0.1:1/", 1);
    config = WebServiceConfig::fromEnvironment();
    // The environment overrides the file value by value: with just the address set, the credential
    // still comes from the file.
    EXPECT_EQ (config.baseUrl, "http://127.0.0.1:1/");
    EXPECT_EQ (config.credential, "fileuser:filepw");
    ::setenv ("RACKWEAVE_WEB_CREDENTIAL", "envuser:envpw", 1);
    EXPECT_EQ (WebServiceConfig::fromEnvironment().credential, "envuser:envpw");

    ::unsetenv ("RACKWEAVE_WEB_URL");
    ::unsetenv ("RACKWEAVE_WEB_CREDENTIAL");
    file.deleteFile();
}
}
}
