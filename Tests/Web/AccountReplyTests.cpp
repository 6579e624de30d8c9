/*
 * Takes the handling of the website's reply apart and checks each step alone, by calling the
 * static functions of AccountReply with literal texts. The raw text is sorted into a Kind by
 * classify, while parse turns text into a juce::var. From a parsed reply, readAuthorisation sets
 * the yes/no flags and readDetails fills in the other fields, or returns an error text. Tables
 * pair replies with the results they must give, and a mismatch prints the reply that caused it.
 */
#include "AccountReply.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace rkw
{
namespace
{
using Kind = AccountReply::Kind;

// Classification searches the text itself, so replies that are not JSON, such as an empty body or
// an HTML page, still get a Kind. The order of the searches matters: "incorrect_password" beats a
// 404 in the same reply, and "forbidden captcha" counts as accessFailed, not captcha.
TEST (AccountReply, ClassifiesTheRawReplyFirstMatchWins)
{
    struct Row
    {
        const char* reply;
        Kind kind;
    };
    const Row rows[] = {
        { R"({"auth":"yes"})", Kind::authData },
        // The quoted word wins over everything after it.
        { R"({"auth":"no","code":"forbidden"})", Kind::authData },
        { R"({"code":"incorrect_password","data":{"status":403}})", Kind::incorrectPassword },
        { R"({"code":"incorrect_password","data":{"status":404}})", Kind::incorrectPassword },
        { R"({"data":{"status":404}})", Kind::accessFailed },
        { R"({"code":"rest_forbidden"})", Kind::accessFailed },
        { R"({"code":"forbidden captcha"})", Kind::accessFailed },
        { R"({"code":"captcha_required"})", Kind::captcha },
        // Unquoted, or in other case, the word does not count.
        { R"({auth: "yes"})", Kind::unknown },
        { R"({"AUTH":"yes","code":"Forbidden"})", Kind::unknown },
        { "", Kind::unknown },
        { "<html>Service Unavailable</html>", Kind::unknown },
    };
    for (auto& row : rows)
        EXPECT_EQ (AccountReply::classify (row.reply), row.kind) << row.reply;

    // The texts for a wrong password and a captcha are checked through the whole job in
    // LogInJobTests.cpp.
    EXPECT_EQ (AccountReply::errorText (Kind::accessFailed), "Cannot connect to website, access failed");
    EXPECT_EQ (AccountReply::errorText (Kind::unknown), "Cannot connect to website, unknown error");
}

// A flag is set only by the lower-case string "yes": true, 1 and "YES" all leave it false.
// Entitlement takes auth plus at least one of subscriber, recently_registered, recent_order or
// has_credits, so a subscriber without auth is not entitled.
TEST (AccountReply, FlagsCountOnlyTheTextYesAndEntitlementNeedsAuthAndOneReason)
{
    struct Row
    {
        const char* reply;
        bool auth, entitled, limit;
    };
    const Row rows[] = {
        { R"({"auth":"yes","subscriber":"yes"})", true, true, false },
        { R"({"auth":"yes","recently_registered":"yes"})", true, true, false },
        { R"({"auth":"yes","recent_order":"yes"})", true, true, false },
        { R"({"auth":"yes","has_credits":"yes"})", true, true, false },
        { R"({"auth":"yes","subscriber":"no","has_credits":"YES"})", true, false, false },
        { R"({"auth":true,"subscriber":"yes"})", false, false, false },
        { R"({"auth":"no","subscriber":"yes"})", false, false, false },
        { R"({"auth":"yes","subscriber":1,"account_limit_exceeded":"yes"})", true, false, true },
        { R"({"auth":"yes","account_limit_exceeded":true})", true, false, false },
    };
    for (auto& row : rows)
    {
        AccountInfo account;
        // Starting from true makes the rows that expect false prove that an old entitlement is
        // overwritten, not merely left alone.
        account.entitled = true;
        AccountReply::readAuthorisation (test::json (row.reply), account);
        EXPECT_EQ (account.auth, row.auth) << row.reply;
        EXPECT_EQ (account.entitled, row.entitled) << row.reply;
        EXPECT_EQ (account.accountLimitExceeded, row.limit) << row.reply;
    }
}

// Ids and times may arrive as JSON numbers or as numeric strings: var_id "7" is read as 7, and
// time "60" as 60 seconds.
TEST (AccountReply, ReadsSubscriptionsOptionsAndTimeBanks)
{
    const auto reply = test::json (R"({
        "ip_addr": "198.51.100.7", "register_date": "2021-03-04", "last_order_date": "2024-01-02",
        "credits": 12.5, "banned": "yes",
        "subscriptions": [
            { "name": "Basic", "prod_id": 100, "var_id": "7",
              "options": [ "Number Of Devices: 3", "Colour: Red: Dark", "NoSeparator", "Number Of Devices: 4" ] },
            { "name": "Pro", "prod_id": 200, "var_id": 8, "options": [ "Subscription Level: Zelvane" ] } ],
        "time_bank": [ { "prod_id": 62047, "time": 3600 }, { "prod_id": "9", "time": "60" } ] })");
    AccountInfo account;
    account.topTier = true;
    // A leftover from an earlier reply. The count of two time banks checked below shows that the
    // list is replaced, not appended to.
    account.timeBanks.push_back ({ 1, 1 });
    // An empty return value means success. The test stops here on an error, because the checks
    // below rely on filled fields.
    ASSERT_EQ (AccountReply::readDetails (reply, account), "");
    EXPECT_EQ (account.ipAddr, "198.51.100.7");
    EXPECT_EQ (account.registerDate, "2021-03-04");
    EXPECT_EQ (account.lastOrderDate, "2024-01-02");
    EXPECT_DOUBLE_EQ (account.credits, 12.5);
    EXPECT_TRUE (account.banned);
    // Sizes are asserted before the elements are indexed, so a short list ends the test instead of
    // reading past its end.
    ASSERT_EQ (account.subscriptions.size(), 2u);
    const auto& basic = account.subscriptions[0];
    EXPECT_EQ (basic.name, "Basic");
    EXPECT_EQ (basic.prodId, 100);
    EXPECT_EQ (basic.varId, 7);
    // Every option is kept as its full text, the one without a colon included; only recognised
    // names also feed devices and level.
    ASSERT_EQ (basic.options.size(), 4u);
    EXPECT_EQ (basic.options[1], "Colour: Red: Dark");
    EXPECT_EQ (basic.devices, 4);   // the later option wins
    EXPECT_EQ (basic.level, "");
    EXPECT_EQ (account.subscriptions[1].level, "Zelvane");
    EXPECT_TRUE (account.topTier);
    ASSERT_EQ (account.timeBanks.size(), 2u);
    EXPECT_EQ (account.timeBanks[0].prodId, 62047);
    EXPECT_EQ (account.timeBanks[0].seconds, 3600);
    EXPECT_EQ (account.timeBanks[1].prodId, 9);
    EXPECT_EQ (account.timeBanks[1].seconds, 60);
}

// Either condition is enough. The product range includes both its ends, 62047 and 62052, with
// 62046 and 62053 just outside. Product 1 lies outside the range, so in its rows the level alone
// decides, and it must match in full and in case.
TEST (AccountReply, TopTierByLevelOrProductRange)
{
    struct Row
    {
        int prodId;
        const char* level;
        bool topTier;
    };
    const Row rows[] = {
        { 62046, "", false }, { 62047, "", true }, { 62050, "", true }, { 62052, "", true },
        { 62053, "", false }, { 1, "Zelvane", true }, { 1, "zelvane", false }, { 1, "Zelvane Plus", false },
    };
    for (auto& row : rows)
    {
        SubscriptionInfo s;
        s.prodId = row.prodId;
        s.level = row.level;
        EXPECT_EQ (AccountReply::isTopTier (s), row.topTier) << row.prodId << " " << row.level;
    }
}

// Each row spoils a single value. Numeric strings are accepted elsewhere, but "abc" and "forever"
// hold no number; 1.5 is not whole, and 1e12 and -3000000000 do not fit a 32-bit integer. A list
// must be an array whose elements have the right type too.
TEST (AccountReply, ValuesOfTheWrongTypeMakeTheReplyInvalid)
{
    const char* rows[] = {
        R"({"credits":"lots"})",
        R"({"credits":[1]})",
        R"({"ip_addr":{"v4":"1.2.3.4"}})",
        R"({"subscriptions":"none"})",
        R"({"subscriptions":[5]})",
        R"({"subscriptions":[{"name":"A","prod_id":"abc"}]})",
        R"({"subscriptions":[{"name":"A","prod_id":1e12}]})",
        R"({"subscriptions":[{"name":"A","prod_id":1.5}]})",
        R"({"subscriptions":[{"name":"A","options":"Number Of Devices: 2"}]})",
        R"({"subscriptions":[{"name":"A","options":[["x"]]}]})",
        R"({"time_bank":5})",
        R"({"time_bank":[{"prod_id":1,"time":"forever"}]})",
        R"({"time_bank":[{"prod_id":1,"time":-3000000000}]})",
    };
    for (auto* row : rows)
    {
        AccountInfo account;
        EXPECT_EQ (AccountReply::readDetails (test::json (row), account), "Cannot connect to website, invalid response")
            << row;
    }

    // Missing keys are empty values, not errors.
    AccountInfo account;
    // Two stale entries show that a reply without the key empties the list.
    account.subscriptions.resize (2);
    EXPECT_EQ (AccountReply::readDetails (test::json ("{}"), account), "");
    EXPECT_TRUE (account.subscriptions.empty());
    EXPECT_DOUBLE_EQ (account.credits, 0.0);
}

// Only an object or an array is accepted at the top level. Text of nothing but white space counts
// as empty, and a lone quoted string is refused although it is well-formed JSON.
TEST (AccountReply, ParseRefusesEmptyTextAndScalars)
{
    juce::var v;
    EXPECT_FALSE (AccountReply::parse ("", v));
    EXPECT_FALSE (AccountReply::parse ("  \r\n", v));
    EXPECT_FALSE (AccountReply::parse ("\"auth\"", v));
    EXPECT_FALSE (AccountReply::parse (R"({"auth": "yes", )", v));
    EXPECT_TRUE (AccountReply::parse ("[]", v));
    EXPECT_TRUE (v.isArray());
}

TEST (AccountReply, ParseRefusesWhatTheReaderCannotHold)
{
    // Numbers whose digits before the point overflow the framework's integer,
    // and nesting deep enough to overflow its stack; strings may hold anything.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    // The text is a juce::String here because the nested rows are built at run time.
    struct Row
    {
        juce::String text;
        bool readable;
    };
    // The limit on whole digits is stricter than the value needs: 18 digits pass, while the
    // 19-digit 1234567890123456789 is refused although it is below the 64-bit maximum. Digits
    // after the point are not limited this way. Nesting passes at 64 levels and fails at 65.
    // Digits and brackets inside strings do not count, and an escaped quote does not end a string.
    const Row rows[] = {
        { R"({"credits": 123456789012345678})", true },
        { R"({"credits": 1234567890123456789})", false },
        { R"({"credits": -88888888888888888888})", false },
        { R"({"credits": 12345678901234567890.5})", false },
        // The reader takes what follows a sign for a digit: it would sum the
        // string's digits, and read "-x5" as -725.
        { R"({"credits": -"99999999999999999999"})", false },
        { R"({"credits": -x5})", false },
        { R"({"credits": -5, "e": -1.5e-3})", true },
        { R"({"credits": 0.12345678901234567890123})", true },
        { R"({"credits": 1.5e-123456789012345678901})", false },   // the exponent overflows the reader
        { R"({"credits": 1.5e-300})", true },
        { R"({"credits": 2E+00308})", true },
        { R"({"id": "12345678901234567890123", "list": "[[[[[[[[[["})", true },
        { R"({"quote": "a \" 99999999999999999999 \\", "n": 1})", true },
        { juce::String::repeatedString ("[", 64) + juce::String::repeatedString ("]", 64), true },
        { juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65), false },
        { deep, false },
    };
    for (const auto& row : rows)
    {
        juce::var v;
        // The message is cut to 80 characters because the deepest text has 200000.
        EXPECT_EQ (AccountReply::parse (row.text, v), row.readable) << row.text.substring (0, 80);
    }
}
}
}
