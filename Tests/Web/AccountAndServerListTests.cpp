#include "InMemoryCredentialStore.h"
#include "MessagePump.h"
#include "WebJobs.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace rkw
{
namespace
{
using test::JobRecorder;
using test::WebStandInProcess;

constexpr const char* newAddress = "grace@example.org";

// Only a reply whose response is the text "created" may store the new address and clear the
// password. Each other reply must leave both settings alone and end in an error text.
TEST (CreateAccountJob, RepliesSetTheDialogTextAndOnlyCreatedChangesSettings)
{
    struct Row
    {
        const char* name;
        juce::String scriptKeys;
        juce::String address;
        juce::StringArray texts;
        bool created;
    };
    const Row rows[] = {
        { "created", {}, newAddress,
          { "Creating account...", "Account successfully created.  Password email sent." }, true },
        { "exists", {}, test::userEmail, { "Creating account...", "Error - account already exists." }, false },
        { "failed", R"("add": { "response": "failed" })", newAddress,
          { "Creating account...", "Error - account creation failed.  Try again later." }, false },
        { "not JSON", R"("routes": { "add": { "body": "<html>oops</html>" } })", newAddress,
          { "Creating account...", "Error - account creation failed.  Try again later." }, false },
        { "empty reply", R"("routes": { "add": { "body": "" } })", newAddress,
          { "Creating account...", "Error - account creation failed.  Try again later." }, false },
        { "pending", R"("add": { "response": "pending" })", newAddress,
          { "Creating account...", "Error - account creation failed.  Try again later." }, false },
        { "response not a text", R"("routes": { "add": { "json": { "response": ["created"] } } })", newAddress,
          { "Creating account...", "Error - account creation failed.  Try again later." }, false },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        WebStandInProcess standIn (test::scriptWith ({}, row.scriptKeys));
        ASSERT_TRUE (standIn.isRunning());
        JobRecorder recorder;
        // Messages still waiting from setup are delivered before the count is taken, or they would
        // be added to the job's own.
        ASSERT_TRUE (test::pumpPosted (test::failAfterMs));
        const int before = recorder.countSettingsUpdated();

        WebJobs::createAccount (recorder.target(), WebService (test::configFor (standIn.baseUrl(), test::serviceCredential)),
                                row.address);
        // Settings notifications arrive as posted messages, so they must be pumped through before
        // they are counted below.
        ASSERT_TRUE (test::pumpPosted (test::failAfterMs));

        EXPECT_EQ (recorder.accountTexts(), row.texts);
        EXPECT_EQ (recorder.broadcasts(), row.created ? juce::StringArray ("account created") : juce::StringArray());
        EXPECT_EQ (recorder.settings().getValue ("email"), row.created ? juce::String (newAddress) : juce::String (test::userEmail));
        // The recorder starts with a stored password, so an empty one shows that the job cleared
        // it.
        EXPECT_EQ (recorder.settings().getValue ("password").isEmpty(), row.created);
        // Success gives exactly two notifications, and a failed attempt gives none.
        EXPECT_EQ (recorder.countSettingsUpdated() - before, row.created ? 2 : 0);

        const auto requests = standIn.requests();
        // One request per job, even after a failed or unreadable reply: the job does not retry.
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].path, "/wp-json/rkw/v1/add");
        EXPECT_EQ (requests[0].formNames(), juce::StringArray ("email", "version"));
        EXPECT_EQ (requests[0].formValue ("email"), row.address);
        EXPECT_EQ (requests[0].formValue ("version"), "080207");
        EXPECT_TRUE (requests[0].rawHeaders.contains ("Authorization:Basic " + juce::Base64::toBase64 (test::serviceCredential)));
    }
}

// With nothing listening on the port there is no reply at all. The user sees the same text as for
// a failed creation; only the log line tells the two apart.
TEST (CreateAccountJob, UnreachableSiteOnlyLogs)
{
    JobRecorder recorder;
    test::LogCapture log;
    const auto base = "http://127.0.0.1:" + juce::String (test::closedLoopbackPort()) + "/";
    WebJobs::createAccount (recorder.target(), WebService (test::configFor (base, test::serviceCredential)), newAddress);
    EXPECT_EQ (recorder.accountTexts(),
               juce::StringArray ("Creating account...", "Error - account creation failed.  Try again later."));
    EXPECT_TRUE (recorder.broadcasts().isEmpty());
    EXPECT_TRUE (log.mentions ("user settings, unable to connect to website for user data"));
}

// The opening text is still shown first, then an error of its own instead of the general "Try
// again later".
TEST (CreateAccountJob, AMissingAddressSaysSo)
{
    JobRecorder recorder;
    WebJobs::createAccount (recorder.target(), WebService (test::configFor ({}, test::serviceCredential)), newAddress);
    EXPECT_EQ (recorder.accountTexts(),
               juce::StringArray ("Creating account...", "Error - no web service address configured."));
}

juce::StringArray serverNames (const UserSettings& settings)
{
    juce::StringArray names;
    for (auto& entry : settings.getServerEntries())
        names.add (entry.name + "@" + entry.ipAddr + ":" + juce::String (entry.port) + "/" + entry.awsAddr + ":"
                   + juce::String (entry.awsPort));
    return names;
}

// A JSON array replaces the entries, even when it is empty, and sets the selection back to 0. Any
// other reply, or a refused credential, keeps both the entries and the selection.
TEST (ServerListJob, RepliesReplaceOrKeepTheEntries)
{
    // What a new recorder's settings hold before the fetch, so finding these afterwards means the
    // list was kept.
    const juce::StringArray defaults { "Tallowmere@127.0.0.1:47300/127.0.0.1:47300", "Dunmarrow@127.0.0.1:47303/127.0.0.1:47303",
                                       "Quillmoor@127.0.0.1:47302/127.0.0.1:47302" };
    struct Row
    {
        const char* name;
        juce::String scriptKeys;
        juce::StringArray entries;
        juce::String server;
        // Left empty where the row makes no demand on the log.
        juce::String logLine;
    };
    // The first row gives one port as a number and the other as text, and both must be read. Its
    // second entry leaves fields out, which become 0 or empty.
    const Row rows[] = {
        { "list", R"("servers": [ { "name": "Sim A", "address": "127.0.0.1", "port": 5000, "aws_address": "10.0.0.1", "aws_port": "5001" },
                                 { "name": "Sim B", "address": "127.0.0.2" } ])",
          { "Sim A@127.0.0.1:5000/10.0.0.1:5001", "Sim B@127.0.0.2:0/:0" }, "0", {} },
        { "empty list", R"("servers": [])", {}, "0", {} },
        { "not an array", R"("routes": { "servers": { "json": { "name": "Sim" } } })", defaults, "2", {} },
        { "malformed", R"("routes": { "servers": { "body": "[{\"name\": " } })", defaults, "2",
          "session, server list, json parsing error" },
        { "empty reply", R"("routes": { "servers": { "body": "" } })", defaults, "2",
          "session, server list, json parsing error" },
        { "forbidden", {}, defaults, "2", {} },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        WebStandInProcess standIn (test::scriptWith ({}, row.scriptKeys));
        ASSERT_TRUE (standIn.isRunning());
        JobRecorder recorder;
        // Selects the last of the three defaults, so that a reset to 0 can be told from no change.
        recorder.settings().setValue ("server", 2);
        test::LogCapture log;
        // This row fails through its credential, not its script. The name is wrapped in a
        // juce::String so that the text is compared and not the pointers.
        const juce::String credential = juce::String (row.name) == "forbidden" ? "rkw-client:nope" : test::serviceCredential;

        WebJobs::fetchServerList (recorder.target(), WebService (test::configFor (standIn.baseUrl(), credential)));

        // The job has finished its work when the call returns, so no messages are pumped before
        // these checks.
        EXPECT_EQ (serverNames (recorder.settings()), row.entries);
        EXPECT_EQ (recorder.settings().getValue ("server"), row.server);
        if (row.logLine.isNotEmpty())
        {
            EXPECT_TRUE (log.mentions (row.logLine.toStdString()));
            EXPECT_TRUE (log.containsPrefix (" Server String from Website: "));
        }
        // The file holds what memory holds (an empty list gets the defaults again at the next start).
        if (! row.entries.isEmpty())
        {
            // A second UserSettings on the same file sees only what was saved, not the recorder's
            // memory.
            UserSettings reread (recorder.settings().getFile(), std::make_shared<InMemoryCredentialStore>(),
                                 { "127.0.0.1", "127.0.0.1" });
            EXPECT_EQ (serverNames (reread), row.entries);
        }

        const auto requests = standIn.requests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].path, "/wp-json/rkw/v1/servers");
        EXPECT_TRUE (requests[0].form.empty());
        // The header is checked against the row's own credential, so the refused one must have
        // been sent as well.
        EXPECT_EQ (requests[0].rawHeaders.contains ("Authorization:Basic " + juce::Base64::toBase64 (credential)), true);
    }
}

// A failed connection is only logged: the three default entries stay, and neither a status text
// nor a broadcast reaches the user.
TEST (ServerListJob, UnreachableSiteLogsConnectionTimeout)
{
    JobRecorder recorder;
    test::LogCapture log;
    const auto base = "http://127.0.0.1:" + juce::String (test::closedLoopbackPort()) + "/";
    WebJobs::fetchServerList (recorder.target(), WebService (test::configFor (base, test::serviceCredential)));
    EXPECT_TRUE (log.mentions ("session, server list, connection timeout"));
    EXPECT_EQ (recorder.settings().getServerEntries().size(), 3u);
    EXPECT_TRUE (recorder.statusTexts().isEmpty());
    EXPECT_TRUE (recorder.broadcasts().isEmpty());
}

// No secret and no personal data in any log line of any job, failing or not.
TEST (WebJobsLog, HoldsNoPasswordCredentialOrReplyText)
{
    // Gives the login something to connect to; its port is known only at run time, so it is joined
    // into the server list script below.
    test::RackPortListener rack;
    WebStandInProcess standIn (test::scriptWith (R"("ip_addr": "203.0.113.77", "register_date": "1999-12-31")",
                                                 R"("servers": [ { "name": "Sim", "address": "127.0.0.1", "port": )"
                                                     + juce::String (rack.getPort()) + " } ]"));
    ASSERT_TRUE (standIn.isRunning());
    test::LogCapture log;
    {
        // The recorder is destroyed at the end of this scope, before the log is read, so lines
        // written during its teardown are searched too.
        JobRecorder recorder;
        const WebService web (test::configFor (standIn.baseUrl(), test::serviceCredential));
        // The list comes first, so that the login finds the entry with the listener's port.
        WebJobs::fetchServerList (recorder.target(), web);
        WebJobs::logIn (recorder.target(), web);
        EXPECT_EQ (recorder.statusText(), "Connected");
        // The password setting holds Base64, so the "x" is added before encoding. The result is
        // well formed but wrong, and the login is refused for the user's password, not for the
        // service credential as in the last login below.
        recorder.settings().setValue ("password", juce::Base64::toBase64 (juce::String (test::userPassword) + "x"));
        WebJobs::logIn (recorder.target(), web);
        EXPECT_EQ (recorder.statusText(), "Cannot connect to website, unauthorized access");
        // This address already has an account, so the job takes its error path with a real user
        // address in hand.
        WebJobs::createAccount (recorder.target(), web, test::userEmail);
        WebJobs::logIn (recorder.target(), WebService (test::configFor (standIn.baseUrl(), "rkw-client:wrong")));
        EXPECT_EQ (recorder.statusText(), "Cannot connect to website, access failed");
    }
    const auto b64 = juce::Base64::toBase64 (test::userPassword);
    // Each secret is listed in the forms it could take in a log line: plain, Base64, and Base64
    // escaped for a form body, where characters such as "=" turn into percent codes and a plain
    // search would miss them. The service credential is also searched for by the part after its
    // colon alone.
    const juce::String secrets[] = {
        test::userPassword,
        b64,
        juce::URL::addEscapeChars (b64, true),
        juce::Base64::toBase64 (juce::String (test::userPassword) + "x"),
        test::serviceCredential,
        juce::String (test::serviceCredential).fromFirstOccurrenceOf (":", false, false),
        juce::Base64::toBase64 (test::serviceCredential),
        "rkw-client:wrong",
        test::userEmail,
        "203.0.113.77",
        "1999-12-31",
    };
    const auto lines = log.snapshot();
    // An empty or nearly empty log would pass the search below without proving anything.
    ASSERT_GT (lines.size(), 5u);
    for (const auto& line : lines)
        for (auto& secret : secrets)
            EXPECT_FALSE (juce::String (line).contains (secret)) << line;
    // Shows that the capture really covered the login, whose replies carry the personal data
    // searched for above.
    EXPECT_TRUE (log.mentions ("user, primary site returned "));
}
}
}
