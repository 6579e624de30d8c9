/*
 * Runs the session's three web requests: log-in with the rack-server connect that follows it,
 * account creation and the server list. Each job posts one form through WebService, sorts out a
 * cancelled or unanswered request first, then reads the body with AccountReply and hands the
 * outcome to the session through the Target. Log-in works on its own copy of the account and gives
 * it back before it connects or when it fails. All three jobs end in the same pair of handlers,
 * which report an exception but pass a forced thread cancellation on.
 */
#include "WebJobs.h"

#include "AccountReply.h"
#include "LogText.h"
#include "Session.h"
#include "UserSettings.h"

#include <exception>
#include <stdexcept>

namespace rkw
{
// The same code goes to the web site in the form field "version", so changing only one of the two
// constants stops the build.
static_assert (WebJobs::versionCode == Session::versionCode, "one version code for the web and the rack server");

namespace
{
// A thread that its pool gives up on is cancelled, which unwinds it with no
// C++ exception object (the catch-all sees no current exception); swallowing
// that would end the whole process. Catching the unwind by its type would bind
// a reference to nothing.
void rethrowCancellation()
{
    // With a real exception in flight this returns and the caller goes on to report it. The bare
    // throw needs an active handler, so call this only from inside a catch block; elsewhere it
    // would end the process.
    if (std::current_exception() == nullptr)
        throw;
}

void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

// Completed with the refusal reason of WebService::post, as in "Cannot connect to website, no web
// service address configured".
constexpr const char* cannotConnectPrefix = "Cannot connect to website, ";
constexpr const char* connectionTimeoutText = "Cannot connect to website, connection timeout";
constexpr const char* invalidEmailText = "Cannot connect to website, invalid email";
constexpr const char* missingPasswordText = "Password missing, enter your password";
constexpr const char* invalidResponseText = "Cannot connect to website, invalid response";
constexpr const char* unauthorisedText = "Authorization failure, check email or password";
constexpr const char* accountLimitText = "Account blocked, maximum number of accounts exceeded";
constexpr const char* serverUnavailableText = "Audio server is currently unavailable";
constexpr const char* authorizingText = "Authorizing...";
// Also the expected text when logIn swaps in connectedText; both uses must stay the same constant,
// or the swap would find no match.
constexpr const char* connectingText = "Connecting to audio server...";
constexpr const char* connectedText = "Connected";

constexpr const char* creatingAccountText = "Creating account...";
constexpr const char* creationFailedText = "Error - account creation failed.  Try again later.";

// One known answer of the account site. The flag created decides whether the settings are changed
// and the success message is broadcast, not just which text is shown.
struct CreationRow
{
    const char* response;
    const char* statusText;
    bool created;
};

// The account site's answers; any other answer changes nothing.
constexpr CreationRow creationTable[] = {
    { "exists",  "Error - account already exists.",                      false },
    { "created", "Account successfully created.  Password email sent.", true },
    { "failed",  creationFailedText,                                     false },
};

// Replies that are not JSON are logged for diagnosis, but only so much of them.
constexpr int maxLoggedReplyChars = 1024;

// A text of 1024 characters passes unchanged; one of 1025 is cut to 1024 plus "...", so the result
// has at most 1027.
juce::String cappedForLog (const juce::String& text)
{
    return text.length() <= maxLoggedReplyChars ? text : text.substring (0, maxLoggedReplyChars) + "...";
}
}

//==============================================================================
WebJobs::Target WebJobs::targetFor (Session& session)
{
    // The callbacks hold the session by reference and settings points into it, so a Target must
    // not outlive its session.
    Target t;
    t.settings = &session.getUserSettings();
    t.setConnectionStatus = [&session] (const juce::String& text) { session.setConnectionStatusText (text); };
    t.replaceConnectionStatus = [&session] (const juce::String& expected, const juce::String& text) {
        session.replaceConnectionStatusText (expected, text);
    };
    t.setAccountStatus = [&session] (const juce::String& text) { session.setAccountStatusText (text); };
    t.getAccount = [&session] { return session.getAccountInfo(); };
    t.setAccount = [&session] (const AccountInfo& account) { session.setAccountInfo (account); };
    t.connect = [&session] (const juce::String& host, int port, int timeoutMs) {
        return session.connectToServer (host, port, timeoutMs);
    };
    t.broadcast = [&session] (const juce::String& message) { session.sendActionMessage (message); };
    return t;
}

juce::String WebJobs::versionText()
{
    // The code 524807 is 0x80207, which the six-digit padding turns into "080207".
    return juce::String::formatted ("%06x", versionCode);
}

std::int64_t WebJobs::machineAddress()
{
    // Null addresses are skipped, so a result of 0 can only mean that no adapter had a usable one.
    for (auto& address : juce::MACAddress::getAllAddresses())
        if (! address.isNull())
            return address.toInt64();
    return 0;
}

// The choice may be partly or wholly filled in even when the result is false; use it only after
// true.
bool WebJobs::chooseServer (const UserSettings& settings, ServerChoice& choice)
{
    if (settings.getValue ("setServerAddr") == "yes")
    {
        choice.address = settings.getValue ("serverAddr").trim();
        choice.port = UserSettings::parseLeadingInt (settings.getValue ("serverPort"));
    }
    else
    {
        // An empty list or an index past its end has no server to offer.
        const auto entry = settings.getSelectedServer();
        if (! entry.has_value())
            return false;
        // Address and port are taken from the same route: 2 picks the awsAddr and awsPort pair,
        // any other value the ipAddr and port pair.
        const bool cloudRoute = settings.getIntValue ("route") == 2;
        choice.address = (cloudRoute ? entry->awsAddr : entry->ipAddr).trim();
        choice.port = cloudRoute ? entry->awsPort : entry->port;
    }
    // One check for both the typed-in and the listed server: ports 0, -1 and 65536 are turned
    // down, 1 and 65535 pass.
    return choice.address.isNotEmpty() && choice.port > 0 && choice.port <= 65535;
}

//==============================================================================
void WebJobs::logIn (const Target& target, const WebService& web)
{
    AccountInfo account = target.getAccount();
    // Captures the account by reference, so it stores whatever has been read up to the moment of
    // failure. The broadcast comes last, so that a listener reacting to it finds the account and
    // the status text already updated.
    auto fail = [&] (const juce::String& error) {
        // Fields this run has set keep their new values.
        target.setAccount (account);
        log ("session, connect, " + error);
        target.setConnectionStatus (error);
        target.broadcast (connectFailedMessage);
    };

    try
    {
        auto& settings = *target.settings;
        // Set before the first check, so even a log-in that stops at the email address leaves both
        // identifiers in the stored account.
        account.deviceId = juce::SystemStats::getUniqueDeviceID();
        account.macAddress = machineAddress();

        const auto email = settings.getValue ("email");
        const auto password = settings.getValue ("password");
        if (! email.containsChar ('@'))
            return fail (invalidEmailText);
        // The service would only refuse it, in words that blame the password's value.
        if (password.isEmpty())
            return fail (missingPasswordText);

        log ("user settings, connecting to primary site for auth");
        target.setConnectionStatus (authorizingText);

        const WebService::Form form { { "email", email },
                                      { "password", password },
                                      { "version", versionText() },
                                      { "mac_addr", juce::String (account.macAddress) },
                                      { "device_id", account.deviceId } };
        const auto reply = web.post (WebService::userPath, form, true);
        // Must be tested before connected: a cancelled reply also has connected false and would
        // otherwise be shown as a time-out. The job ends without storing the account or
        // broadcasting a failure.
        if (reply.cancelled)
            return;
        if (! reply.connected)
        {
            // A missing or refused address is no time-out: the user is told what is wrong.
            if (reply.refusal.isNotEmpty())
                return fail (cannotConnectPrefix + reply.refusal);
            log ("user, primary site could not be reached");
            return fail (connectionTimeoutText);
        }

        // The reply is the user's personal data: its length and kind only.
        const auto kind = AccountReply::classify (reply.body);
        log ("user, primary site returned " + juce::String (reply.body.length()) + " characters, "
             + AccountReply::describe (kind));
        // Decided on the raw text, so a wrong password or a captcha page gets its own message
        // instead of ending as a JSON parse error.
        if (kind != AccountReply::Kind::authData)
            return fail (AccountReply::errorText (kind));

        log ("user settings, received valid user auth data");
        juce::var json;
        if (! AccountReply::parse (reply.body, json))
            return fail (invalidResponseText);

        // Fills auth, accountLimitExceeded and entitled, which the checks below depend on; the
        // details are read only once the first two have let the user through.
        AccountReply::readAuthorisation (json, account);
        if (! account.auth)
            return fail (unauthorisedText);
        if (account.accountLimitExceeded)
            return fail (accountLimitText);

        target.setConnectionStatus (connectingText);
        // A value that cannot be read ends the log-in here, and fail() still stores the fields
        // read before it.
        if (const auto error = AccountReply::readDetails (json, account); error.isNotEmpty())
            return fail (error);

        // Without a subscription, recent order or credits the primary route is the only one.
        if (! account.entitled && settings.getIntValue ("route") == 2)
            settings.setValue ("route", 1);

        // The connection request reads the account once the socket is up.
        target.setAccount (account);

        // Chosen only after the route may have been set back, because chooseServer reads "route":
        // a user who is not entitled and had route 2 now gets the entry's ipAddr, not its awsAddr.
        ServerChoice server;
        if (! chooseServer (settings, server))
        {
            log ("no usable rack server in the settings");
            return fail (serverUnavailableText);
        }
        log ("connecting to audio server, addr: " + server.address + ", port: " + juce::String (server.port));
        // Holds the pool thread for at most 6000 ms. The user sees the same text as for a missing
        // server; the log lines above tell the two cases apart.
        if (! target.connect (server.address, server.port, rackConnectTimeoutMs))
            return fail (serverUnavailableText);
        // A refusal handled meanwhile keeps its own text.
        target.replaceConnectionStatus (connectingText, connectedText);
    }
    catch (const std::exception& e)
    {
        // Uses the same path as an ordinary failure, so listeners get the "connect failed" message
        // for an exception too.
        fail (LogText::ofException (e));
    }
    catch (...)
    {
        // Has to come before fail(): during a cancellation it does not return, and the line below
        // is reached only for an exception of a type outside std::exception.
        rethrowCancellation();
        fail ("unknown error");
    }
}

// Progress and result go to the account status text, not the connection status; a message is
// broadcast only when the account was created.
void WebJobs::createAccount (const Target& target, const WebService& web, const juce::String& email)
{
    try
    {
        target.setAccountStatus (creatingAccountText);
        const auto reply = web.post (WebService::addPath, { { "email", email }, { "version", versionText() } }, false);
        if (reply.cancelled)
            return;
        // Whatever the service could not answer ends in the failure text, so
        // the dialog never keeps "Creating account..." for good.
        if (! reply.connected)
        {
            log ("user settings, unable to connect to website for user data");
            // A refusal is worded for the user, for example "Error - no web service address
            // configured."; a plain connection failure has no reason to show.
            target.setAccountStatus (reply.refusal.isNotEmpty() ? "Error - " + reply.refusal + "." : creationFailedText);
            return;
        }
        juce::var json;
        if (! AccountReply::parse (reply.body, json))
        {
            target.setAccountStatus (creationFailedText);
            return;
        }
        // A missing property, or an array at the top level, gives a void value here, which the
        // string test below rejects.
        const auto& response = json["response"];
        if (! response.isString())
        {
            log ("user settings, account creation reply without a response text");
            target.setAccountStatus (creationFailedText);
            return;
        }
        for (auto& row : creationTable)
        {
            // An exact, case-sensitive match: "Created" would fit no row and end in the failure
            // text after the loop.
            if (response.toString() != row.response)
                continue;
            if (row.created)
            {
                // The stored password would not belong to the new account. With it emptied, logIn
                // stops at its missing-password text until the user enters the one sent by email.
                target.settings->setValue ("email", email);
                target.settings->setValue ("password", juce::String());
            }
            // Set before the broadcast, so that a listener already finds the final text.
            target.setAccountStatus (row.statusText);
            if (row.created)
                target.broadcast (accountCreatedMessage);
            return;
        }
        log ("user settings, unknown account creation response");
        target.setAccountStatus (creationFailedText);
    }
    catch (const std::exception& e)
    {
        log ("session, create account, " + LogText::ofException (e));
        target.setAccountStatus (creationFailedText);
    }
    catch (...)
    {
        rethrowCancellation();
        log ("session, create account, unknown error");
        target.setAccountStatus (creationFailedText);
    }
}

// Has no status text of its own: failures go to the log only, and the list already in the settings
// stays as it was.
void WebJobs::fetchServerList (const Target& target, const WebService& web)
{
    try
    {
        const auto reply = web.post (WebService::serversPath, {}, false);
        if (reply.cancelled)
            return;
        // Thrown to the handler below, which gives all failures one form of log line. It also
        // covers a refused address, whose reason post() has logged by then.
        if (! reply.connected)
            throw std::runtime_error ("connection timeout");
        juce::var json;
        if (! AccountReply::parse (reply.body, json))
        {
            log ("Server String from Website: " + LogText::outside (cappedForLog (reply.body)));
            throw std::runtime_error ("json parsing error");
        }
        // Reached only with a parsed reply, so a failed request cannot replace a usable list.
        target.settings->setServerList (json);
    }
    catch (const std::exception& e)
    {
        log ("session, server list, " + LogText::ofException (e));
    }
    catch (...)
    {
        rethrowCancellation();
        log ("session, server list, unknown error");
    }
}
}
