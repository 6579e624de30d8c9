/*
 * Runs WebJobs::logIn from its first status to its last, with a separate process standing in for
 * the website and a loopback listener in place of the audio server. A JobRecorder supplies the
 * settings the job reads and records the statuses, broadcasts, connection attempts and account
 * that come out. One table covers the failures, each with its text and how far the job got; the
 * other tests cover a full success, the fields kept after a failure, and the choice of route and
 * server. Settings must be prepared before logIn is called, and posted notifications must be
 * pumped before they are counted.
 */
#include "MessagePump.h"
#include "WebJobs.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace rkw
{
namespace
{
using test::JobRecorder;
using test::WebStandInProcess;

// Expected exactly once after each failure in the table, and not at all after the success.
constexpr const char* connectFailed = "connect failed";

enum class Site { standIn, closedPort, wrongPath, unconfigured, plainHttpElsewhere };

// The rows fill this struct by position, so the order of the fields must match the lists in
// failureRows. Fields left off the end keep their defaults, which describe a request that is sent
// but whose account is not accepted.
struct FailureRow
{
    const char* name;
    // Reply keys of the account, extra script keys, extra account keys.
    juce::String replyKeys, scriptKeys, accountKeys;
    // Called after the recorder has been given a working audio server, so it can override that
    // choice. It may be empty.
    std::function<void (JobRecorder&)> prepare;
    Site site = Site::standIn;
    juce::String credential = test::serviceCredential;
    // Used twice: as the time-out of the request and as the base of the limit on the job's running
    // time.
    int timeoutMs = 10000;
    juce::String status;
    // How far the job gets: the request is attempted; the account is accepted.
    bool sendsRequest = true;
    // True for failures that come after the status "Connecting to audio server...".
    bool accepted = false;
};

void setEmail (JobRecorder& r, const juce::String& email) { r.settings().setValue ("email", email); }

// The port of the live listener is passed in for the row that needs a reachable server next to a
// bad index.
std::vector<FailureRow> failureRows (int rackPort)
{
    const juce::String unavailable = "Audio server is currently unavailable";
    std::vector<FailureRow> rows;
    auto add = [&rows] (FailureRow row) { rows.push_back (std::move (row)); };

    // Both bad addresses are caught before "Authorizing..." is shown, hence the false for
    // sendsRequest.
    add ({ "empty email", {}, {}, {}, [] (JobRecorder& r) { setEmail (r, ""); }, Site::standIn, test::serviceCredential,
           10000, "Cannot connect to website, invalid email", false });
    add ({ "email without at sign", {}, {}, {}, [] (JobRecorder& r) { setEmail (r, "ada.example.org"); }, Site::standIn,
           test::serviceCredential, 10000, "Cannot connect to website, invalid email", false });
    // The service would answer "unauthorized access": no request goes.
    add ({ "empty password", {}, {}, {}, [] (JobRecorder& r) { r.settings().setValue ("password", ""); }, Site::standIn,
           test::serviceCredential, 10000, "Password missing, enter your password", false });
    // A refused connection, a connection closed without a reply and a reply that never comes all
    // give this same text.
    add ({ "site unreachable", {}, {}, {}, {}, Site::closedPort, test::serviceCredential, 10000,
           "Cannot connect to website, connection timeout" });
    add ({ "no web service address", {}, {}, {}, {}, Site::unconfigured, test::serviceCredential, 10000,
           "Cannot connect to website, no web service address configured" });
    add ({ "plain http to another machine", {}, {}, {}, {}, Site::plainHttpElsewhere, test::serviceCredential, 10000,
           "Cannot connect to website, web service address refused, https is required for 192.0.2.1" });
    // The password setting holds Base64, so the wrong guess is encoded as well and fails for its
    // content, not its form.
    add ({ "wrong password", {}, {}, {},
           [] (JobRecorder& r) { r.settings().setValue ("password", juce::Base64::toBase64 ("guess")); }, Site::standIn,
           test::serviceCredential, 10000, "Cannot connect to website, unauthorized access" });
    // A rejected service credential reads as failed access, which keeps it apart from the user's
    // own wrong password in the row above.
    add ({ "wrong service credential", {}, {}, {}, {}, Site::standIn, "rkw-client:nope", 10000,
           "Cannot connect to website, access failed" });
    add ({ "no service credential", {}, {}, {}, {}, Site::standIn, {}, 10000, "Cannot connect to website, access failed" });
    add ({ "route not found", {}, {}, {}, {}, Site::wrongPath, test::serviceCredential, 10000,
           "Cannot connect to website, access failed" });
    add ({ "captcha", {}, {}, "\"captcha\": true", {}, Site::standIn, test::serviceCredential, 10000,
           "Cannot connect to website, captcha error" });
    // No known word is found in an empty body or in an HTML page, so both end as an unknown error;
    // the status 502 does not show in the text.
    add ({ "empty reply", {}, R"("routes": { "user": { "body": "" } })", {}, {}, Site::standIn, test::serviceCredential,
           10000, "Cannot connect to website, unknown error" });
    add ({ "error page", {}, R"("routes": { "user": { "status": 502, "body": "<html>Bad Gateway</html>" } })", {}, {},
           Site::standIn, test::serviceCredential, 10000, "Cannot connect to website, unknown error" });
    add ({ "connection closed without a reply", {}, R"("routes": { "user": { "close": true } })", {}, {}, Site::standIn,
           test::serviceCredential, 10000, "Cannot connect to website, connection timeout" });
    // The short time-out keeps this row to about a second of waiting instead of ten.
    add ({ "reply never comes", {}, R"("routes": { "user": { "hang": true } })", {}, {}, Site::standIn,
           test::serviceCredential, 1000, "Cannot connect to website, connection timeout" });
    // The quoted "auth" is enough for the reply to be classed as account data, so the cut-off JSON
    // is only found out when it is parsed. That is why the text says invalid response and not
    // unknown error.
    add ({ "malformed JSON", {}, R"("routes": { "user": { "body": "{\"auth\": \"yes\", \"credits\": " } })", {}, {},
           Site::standIn, test::serviceCredential, 10000, "Cannot connect to website, invalid response" });
    // Valid JSON, but only the string "yes" counts as authorised, so the subscriber flag does not
    // help.
    add ({ "auth as a JSON true", {}, R"("routes": { "user": { "json": { "auth": true, "subscriber": "yes" } } })", {},
           {}, Site::standIn, test::serviceCredential, 10000, "Authorization failure, check email or password" });
    add ({ "unknown account", {}, {}, {}, [] (JobRecorder& r) { setEmail (r, "nobody@example.org"); }, Site::standIn,
           test::serviceCredential, 10000, "Authorization failure, check email or password" });
    // The account authenticates, yet the limit stops the job before the audio server stage, so
    // accepted stays false.
    add ({ "account limit exceeded", R"("account_limit_exceeded": "yes")", {}, {}, {}, Site::standIn,
           test::serviceCredential, 10000, "Account blocked, maximum number of accounts exceeded" });
    // Authorisation is read before the details. The account is therefore accepted, and the bad
    // credits make the job fail only afterwards.
    add ({ "credits of the wrong type", R"("credits": "lots")", {}, {}, {}, Site::standIn, test::serviceCredential, 10000,
           "Cannot connect to website, invalid response", true, true });
    add ({ "subscriptions of the wrong type", R"("subscriptions": { "name": "x" })", {}, {}, {}, Site::standIn,
           test::serviceCredential, 10000, "Cannot connect to website, invalid response", true, true });
    add ({ "empty server list", {}, {}, {}, [] (JobRecorder& r) { r.settings().setServerList (test::json ("[]")); },
           Site::standIn, test::serviceCredential, 10000, unavailable, true, true });
    // The port belongs to the live listener, so the index is the only thing that can make this row
    // fail.
    add ({ "server index past the end", {}, {}, {},
           [rackPort] (JobRecorder& r) {
               r.useServer ("127.0.0.1", rackPort);
               r.settings().setValue ("server", 1);
           },
           Site::standIn, test::serviceCredential, 10000, unavailable, true, true });
    // The closed port is picked when the row is prepared, not when the table is built, which
    // leaves less time for another program to take it.
    add ({ "rack server refuses", {}, {}, {},
           [] (JobRecorder& r) { r.useServer ("127.0.0.1", test::closedLoopbackPort()); }, Site::standIn,
           test::serviceCredential, 10000, unavailable, true, true });
    // With an own address switched on, a missing port is a failure. The job does not fall back to
    // the server list, which still leads to the live listener.
    add ({ "own server address without a port", {}, {}, {},
           [] (JobRecorder& r) {
               r.settings().setValue ("setServerAddr", "yes");
               r.settings().setValue ("serverAddr", "127.0.0.1");
               r.settings().setValue ("serverPort", "");
           },
           Site::standIn, test::serviceCredential, 10000, unavailable, true, true });
    return rows;
}

TEST (LogInJob, EveryFailureEndsWithItsTextAndConnectFailed)
{
    // Opened before the table is built, because a row needs its port, and kept open for the whole
    // loop.
    test::RackPortListener rack;
    for (auto& row : failureRows (rack.getPort()))
    {
        SCOPED_TRACE (row.name);
        WebStandInProcess standIn (test::scriptWith (row.replyKeys, row.scriptKeys, row.accountKeys));
        ASSERT_TRUE (standIn.isRunning());
        JobRecorder recorder;
        // Every row starts with a reachable audio server, so a failure comes from what the row
        // changes.
        recorder.useServer ("127.0.0.1", rack.getPort());
        if (row.prepare)
            row.prepare (recorder);

        juce::String base = standIn.baseUrl();
        if (row.site == Site::closedPort)
            base = "http://127.0.0.1:" + juce::String (test::closedLoopbackPort()) + "/";
        else if (row.site == Site::wrongPath)
            base << "wp/";
        else if (row.site == Site::unconfigured)
            base = {};
        else if (row.site == Site::plainHttpElsewhere)
            base = "http://192.0.2.1:" + juce::String (standIn.getPort()) + "/";

        test::LogCapture log;
        // The counter is an unsigned 32-bit value, so the difference below stays right even if it
        // wraps during the job. For the reply that never comes, the limit is 1000 + 3000 = 4000
        // ms.
        const auto started = juce::Time::getMillisecondCounter();
        WebJobs::logIn (recorder.target(), WebService (test::configFor (base, row.credential, row.timeoutMs)));
        // Every failure, a reply that never comes included, ends within the time-out.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) row.timeoutMs + 3000);

        EXPECT_EQ (recorder.statusText(), row.status);
        EXPECT_EQ (recorder.broadcasts(), juce::StringArray (connectFailed));
        EXPECT_TRUE (log.mentions (("session, connect, " + row.status).toStdString()));
        const auto statuses = recorder.statusTexts();
        // The statuses show how far the job got: the first appears before the request, the second
        // once the account is accepted. "Connected" must never follow in a failing row.
        EXPECT_EQ (statuses.contains ("Authorizing..."), row.sendsRequest);
        EXPECT_EQ (statuses.contains ("Connecting to audio server..."), row.accepted);
        EXPECT_FALSE (statuses.contains ("Connected"));
        if (row.site == Site::standIn)
        {
            // Exactly one request also means that the job does not try again after a closed
            // connection or a time-out.
            EXPECT_EQ (standIn.requests().size(), row.sendsRequest ? 1u : 0u);
        }
        else if (row.site != Site::wrongPath)
        {
            EXPECT_TRUE (standIn.requests().empty());
        }
    }
}

// Follows one accepted account through the whole job: statuses, connection, the request as the
// site received it, and the account filled from the reply.
TEST (LogInJob, SuccessSendsTheFormAndFillsTheAccount)
{
    test::RackPortListener rack;
    WebStandInProcess standIn (test::scriptWith (R"("ip_addr": "203.0.113.77", "credits": 42.25, "register_date": "2020-02-02",
        "subscriptions": [ { "name": "Studio", "prod_id": 62050, "var_id": 3, "options": [ "Number Of Devices: 2" ] } ],
        "time_bank": [ { "prod_id": 77, "time": 900 } ])"));
    ASSERT_TRUE (standIn.isRunning());
    JobRecorder recorder;
    recorder.useServer ("127.0.0.1", rack.getPort());

    test::LogCapture log;
    WebJobs::logIn (recorder.target(), WebService (test::configFor (standIn.baseUrl(), test::serviceCredential)));

    // The whole list is compared, so an extra, missing or misplaced status fails the test.
    EXPECT_EQ (recorder.statusTexts(),
               juce::StringArray ("Authorizing...", "Connecting to audio server...", "Connected"));
    EXPECT_TRUE (recorder.broadcasts().isEmpty());
    EXPECT_EQ (recorder.connectAttempts(), juce::StringArray ("127.0.0.1:" + juce::String (rack.getPort())));
    EXPECT_TRUE (log.mentions ("connecting to audio server, addr: 127.0.0.1, port: " + std::to_string (rack.getPort())));
    EXPECT_TRUE (log.mentions ("user settings, received valid user auth data"));

    const auto requests = standIn.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.method, "POST");
    EXPECT_EQ (r.path, "/wp-json/rkw/v1/user");
    // Pins both the names and their order; an extra field in the form would fail here too.
    EXPECT_EQ (r.formNames(), juce::StringArray ("email", "password", "version", "mac_addr", "device_id"));
    EXPECT_EQ (r.formValue ("email"), test::userEmail);
    // The form carries the password as Base64, the same form in which the settings hold it.
    EXPECT_EQ (r.formValue ("password"), juce::Base64::toBase64 (test::userPassword));
    EXPECT_EQ (r.formValue ("version"), "080207");
    EXPECT_EQ (r.formValue ("mac_addr"), juce::String (WebJobs::machineAddress()));
    EXPECT_EQ (r.formValue ("device_id"), juce::SystemStats::getUniqueDeviceID());
    // HTTP Basic authentication carries the service credential, while the user's email and
    // password travel in the form. The two are checked separately by the site.
    EXPECT_TRUE (r.rawHeaders.contains ("Authorization:Basic " + juce::Base64::toBase64 (test::serviceCredential)));
    EXPECT_TRUE (r.rawHeaders.contains ("Content-Type:application/x-www-form-urlencoded"));

    const auto account = recorder.account();
    EXPECT_TRUE (account.auth);
    EXPECT_TRUE (account.subscriber);
    EXPECT_TRUE (account.entitled);
    EXPECT_FALSE (account.banned);
    EXPECT_EQ (account.ipAddr, "203.0.113.77");
    EXPECT_EQ (account.registerDate, "2020-02-02");
    EXPECT_DOUBLE_EQ (account.credits, 42.25);
    // The device id and the machine address describe this computer and are not taken from the
    // scripted reply.
    EXPECT_EQ (account.deviceId, juce::SystemStats::getUniqueDeviceID());
    EXPECT_EQ (account.macAddress, WebJobs::machineAddress());
    ASSERT_EQ (account.subscriptions.size(), 1u);
    EXPECT_EQ (account.subscriptions[0].devices, 2);
    // Follows from product 62050, which lies in the top range; the subscription has no level
    // option.
    EXPECT_TRUE (account.topTier);
    ASSERT_EQ (account.timeBanks.size(), 1u);
    EXPECT_EQ (account.timeBanks[0].prodId, 77);
    EXPECT_EQ (account.timeBanks[0].seconds, 900);
}

// The limit ends the job only after the flags have been read, so the account shows auth and
// subscriber as true next to the reason for the failure. No audio server is set up, because the
// job stops before it needs one.
TEST (LogInJob, FieldsSetBeforeAFailureKeepTheirValues)
{
    WebStandInProcess standIn (test::scriptWith (R"("account_limit_exceeded": "yes")"));
    JobRecorder recorder;
    WebJobs::logIn (recorder.target(), WebService (test::configFor (standIn.baseUrl(), test::serviceCredential)));
    const auto account = recorder.account();
    EXPECT_TRUE (account.auth);
    EXPECT_TRUE (account.subscriber);
    EXPECT_TRUE (account.accountLimitExceeded);
    EXPECT_EQ (account.deviceId, juce::SystemStats::getUniqueDeviceID());
}

// Covers which port is dialled and whether the route setting changes. Only a missing entitlement
// on route 2 moves the user to route 1; an own address bypasses both the route and the list.
TEST (LogInJob, RouteAndServerChoice)
{
    test::RackPortListener primary, cloud;
    // Put into the server list of the own-address row, so that a job which used the list after all
    // could not connect.
    const int closed = test::closedLoopbackPort();
    struct Row
    {
        const char* name;
        const char* entitlement;   // reply keys
        int route;
        bool ownAddress;
        int expectedPort;
        // The route setting as it stands after the job, which shows that the fallback is stored
        // and not just used once.
        int expectedRoute;
        int settingsUpdates;
    };
    // In the first row nothing entitles the account, so route 2 becomes 1, the primary port is
    // dialled and one update is announced. In the second, has_credits entitles it although
    // subscriber is "no", so the cloud port is used and the setting stays as it was.
    const Row rows[] = {
        { "not entitled on the cloud route falls back to primary", R"("subscriber": "no")", 2, false, primary.getPort(), 1, 1 },
        { "entitled keeps the cloud route", R"("subscriber": "no", "has_credits": "yes")", 2, false, cloud.getPort(), 2, 0 },
        { "primary route", R"("subscriber": "no")", 1, false, primary.getPort(), 1, 0 },
        { "own address whatever route and server", R"("subscriber": "yes")", 2, true, primary.getPort(), 2, 0 },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        WebStandInProcess standIn (test::scriptWith (row.entitlement));
        JobRecorder recorder;
        // Both routes share one entry and one host: route 1 takes port and route 2 takes aws_port,
        // so the port that was dialled tells which was used.
        recorder.settings().setServerList (test::json (
            "[{\"name\":\"X\",\"address\":\"127.0.0.1\",\"port\":" + juce::String (row.ownAddress ? closed : primary.getPort())
            + ",\"aws_address\":\"127.0.0.1\",\"aws_port\":" + juce::String (row.ownAddress ? closed : cloud.getPort()) + "}]"));
        recorder.settings().setValue ("route", row.route);
        if (row.ownAddress)
        {
            recorder.settings().setValue ("setServerAddr", "yes");
            recorder.settings().setValue ("serverAddr", "127.0.0.1");
            recorder.settings().setValue ("serverPort", primary.getPort());
            // Far past the single entry of the list. The own address has to win before this index
            // matters.
            recorder.settings().setValue ("server", 7);
        }
        // Setting values above can post notifications of its own. They are delivered before the
        // count is taken, or they would be counted as the job's.
        ASSERT_TRUE (test::pumpPosted (test::failAfterMs));
        const int before = recorder.countSettingsUpdated();

        WebJobs::logIn (recorder.target(), WebService (test::configFor (standIn.baseUrl(), test::serviceCredential)));
        // Updates caused by the job are posted too, so they must be delivered before the
        // difference is checked.
        ASSERT_TRUE (test::pumpPosted (test::failAfterMs));

        EXPECT_EQ (recorder.statusText(), "Connected");
        EXPECT_EQ (recorder.connectAttempts(), juce::StringArray ("127.0.0.1:" + juce::String (row.expectedPort)));
        EXPECT_EQ (recorder.settings().getIntValue ("route"), row.expectedRoute);
        EXPECT_EQ (recorder.countSettingsUpdated() - before, row.settingsUpdates);
    }
}
}
}
