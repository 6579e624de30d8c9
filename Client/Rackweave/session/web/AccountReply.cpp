/*
 * Turns the web service's reply to a log-in into an AccountInfo. classify sorts the raw text by
 * search words, and parse turns it into a juce::var once its limits are checked. From that var
 * readAuthorisation takes the flags that decide entitlement, and readDetails takes the texts,
 * credits, subscriptions and time banks. readDetails reports trouble through its returned text and
 * fills the account in place, so after a failure the account may be partly updated.
 */
#include "AccountReply.h"

#include <climits>
#include <cmath>

namespace rkw
{
namespace
{
using Kind = AccountReply::Kind;

// Outside strings: brackets nest at most maxNesting deep, no number has more
// than maxIntegerDigits digits before its point or exponent, no exponent
// more than maxExponentDigits (the reader sums both in fixed-size integers)
// and a minus sign is followed by a digit.
bool isWithinReaderLimits (const juce::String& text)
{
    // depth may drop below zero on a stray closing bracket; only the limits matter here, and bad
    // syntax is left to the JSON parser.
    int depth = 0, digits = 0;
    bool inString = false, escaped = false;
    enum { noRun, integerRun, exponentRun, otherRun } run = noRun;
    juce::juce_wchar previous = 0, beforePrevious = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            // An escape covers exactly one character, so `\"` keeps the string open while the
            // quote after `\\` closes it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c >= '0' && c <= '9')
        {
            // A run of digits that starts a number (not its fraction or exponent).
            const bool exponent = previous == 'e' || previous == 'E' || previous == '+'
                                  || (previous == '-' && (beforePrevious == 'e' || beforePrevious == 'E'));
            // The kind is fixed at the first digit of a run: in 12.5e-3, "12" is an integer run,
            // "5" another run without a limit, and "3" an exponent run. Both assignments belong to
            // the if, so the count restarts with each run.
            if (run == noRun)
                run = exponent ? exponentRun : previous == '.' ? otherRun : integerRun, digits = 0;
            if (run == integerRun && ++digits > AccountReply::maxIntegerDigits)
                return false;
            if (run == exponentRun && ++digits > AccountReply::maxExponentDigits)
                return false;
        }
        else
        {
            // Any non-digit ends the run, so the digits after a point or an exponent sign are
            // judged afresh.
            run = noRun;
            // The reader takes whatever follows a sign for a number's first
            // digit, so after `-"` it would sum a string's digits as one.
            if (c == '-' && previous != 'e' && previous != 'E')
            {
                auto next = p + 1;
                while (juce::CharacterFunctions::isWhitespace (*next))
                    ++next;
                // At the end of the text *next is 0, so a trailing minus is refused too.
                if (*next < '0' || *next > '9')
                    return false;
            }
            if (c == '"')
                inString = true;
            else if ((c == '[' || c == '{') && ++depth > AccountReply::maxNesting)
                return false;
            else if (c == ']' || c == '}')
                --depth;
        }
        beforePrevious = previous;
        previous = c;
    }
    return true;
}

struct ClassifyRow
{
    const char* needle;
    Kind kind;
};

// Searched in this order in the raw reply; the first match wins.
constexpr ClassifyRow classifyTable[] = {
    { "\"auth\"",             Kind::authData },
    { "incorrect_password",   Kind::incorrectPassword },
    { "404",                  Kind::accessFailed },
    { "forbidden",            Kind::accessFailed },
    { "captcha",              Kind::captcha },
};

// Holds both texts of a kind, so errorText and describe share one lookup.
struct KindRow
{
    Kind kind;
    const char* errorText;
    const char* name;
};

// The unknown row must stay last, because rowFor falls back to the last row.
constexpr KindRow kindTable[] = {
    { Kind::authData,          "",                                               "auth data" },
    { Kind::incorrectPassword, "Cannot connect to website, unauthorized access", "incorrect password" },
    { Kind::accessFailed,      "Cannot connect to website, access failed",       "access failed" },
    { Kind::captcha,           "Cannot connect to website, captcha error",       "captcha" },
    { Kind::unknown,           "Cannot connect to website, unknown error",       "unknown" },
};

const KindRow& rowFor (Kind kind)
{
    for (auto& row : kindTable)
        if (row.kind == kind)
            return row;
    return kindTable[std::size (kindTable) - 1];
}

// The member pointer lets readAuthorisation fill the fields in a loop; a further flag needs only a
// row in the table.
struct FlagRow
{
    const char* key;
    bool AccountInfo::*member;
};

// The flags read before the account is judged.
constexpr FlagRow authorisationFlags[] = {
    { "auth",                   &AccountInfo::auth },
    { "subscriber",             &AccountInfo::subscriber },
    { "recently_registered",    &AccountInfo::recentlyRegistered },
    { "recent_order",           &AccountInfo::recentOrder },
    { "has_credits",            &AccountInfo::hasCredits },
    { "account_limit_exceeded", &AccountInfo::accountLimitExceeded },
};

struct TextRow
{
    const char* key;
    juce::String AccountInfo::*member;
};

constexpr TextRow textFields[] = {
    { "ip_addr",         &AccountInfo::ipAddr },
    { "register_date",   &AccountInfo::registerDate },
    { "last_order_date", &AccountInfo::lastOrderDate },
};

// A missing key reads as void, which passes, so readDetails stores an absent text as an empty
// string.
bool isScalar (const juce::var& v)
{
    return ! (v.isObject() || v.isArray() || v.isMethod() || v.isBinaryData());
}

// Accepts a JSON number or a number written as a string; booleans and void are refused. On false,
// result may already have been written and must not be used.
bool readNumber (const juce::var& value, double& result)
{
    if (value.isDouble() || value.isInt() || value.isInt64())
    {
        result = static_cast<double> (value);
        return std::isfinite (result);
    }
    if (value.isString())
    {
        const auto text = value.toString().trim();
        // getDoubleValue gives 0 for text without a number, so other characters have to be refused
        // first.
        if (text.isEmpty() || ! text.containsOnly ("+-0123456789.eE"))
            return false;
        result = text.getDoubleValue();
        return std::isfinite (result);
    }
    return false;
}

// A list key may be missing (an empty list); any other non-array is unreadable.
const juce::Array<juce::var>* listOf (const juce::var& reply, const char* key, bool& readable)
{
    const auto& value = reply[key];
    readable = value.isVoid() || value.isUndefined() || value.isArray();
    // Null both for a missing key and for a value of the wrong type; only readable tells them
    // apart. The array belongs to reply and must not outlive it.
    return value.getArray();
}
}

AccountReply::Kind AccountReply::classify (const juce::String& reply)
{
    // The order decides mixed replies: one holding both "auth" in quotes and captcha counts as
    // auth data. The text is searched, not parsed, so a needle matches anywhere in it.
    for (auto& row : classifyTable)
        if (reply.contains (row.needle))
            return row.kind;
    return Kind::unknown;
}

juce::String AccountReply::errorText (Kind kind)
{
    return rowFor (kind).errorText;
}

juce::String AccountReply::describe (Kind kind)
{
    return rowFor (kind).name;
}

bool AccountReply::parse (const juce::String& text, juce::var& result)
{
    // The framework takes empty text for a valid empty document; a reply
    // without any body is not one.
    if (text.trim().isEmpty() || ! isWithinReaderLimits (text))
        return false;
    // The limits have to be checked first, as the parser would already have followed the nesting
    // and summed the digits by the time it returned.
    return juce::JSON::parse (text, result).wasOk();
}

// Only the exact string "yes" sets a flag; a JSON true, a 1, "Yes" or a missing key all give
// false.
bool AccountReply::flag (const juce::var& reply, const juce::Identifier& key)
{
    const auto& value = reply[key];
    return value.isString() && value.toString() == "yes";
}

void AccountReply::readAuthorisation (const juce::var& reply, AccountInfo& account)
{
    for (auto& row : authorisationFlags)
        account.*row.member = flag (reply, row.key);
    // auth alone does not entitle; one of the four other grounds is needed as well.
    // accountLimitExceeded and banned play no part in this result.
    account.entitled = account.auth
                       && (account.subscriber || account.recentlyRegistered || account.recentOrder || account.hasCredits);
}

bool AccountReply::readInt (const juce::var& value, int& result)
{
    // A missing number is 0 and counts as read, unlike one that is present but unreadable.
    if (value.isVoid() || value.isUndefined())
    {
        result = 0;
        return true;
    }
    double number = 0.0;
    // A double holds every int exactly, so the range can be checked before the cast, which would
    // be undefined outside it. 12.0 gives 12, while 12.5 is refused.
    if (! readNumber (value, number) || number != std::floor (number) || number < INT_MIN || number > INT_MAX)
        return false;
    result = static_cast<int> (number);
    return true;
}

void AccountReply::applyOptions (SubscriptionInfo& subscription)
{
    for (auto& option : subscription.options)
    {
        // "Number Of Devices: 3" splits into that key and "3". Only the first ": " splits, so
        // later ones stay in the value; without one the whole option is the key and the value is
        // empty. If a key occurs twice, the later option wins.
        const int split = option.indexOf (": ");
        const auto key = split < 0 ? option : option.substring (0, split);
        const auto value = split < 0 ? juce::String() : option.substring (split + 2);
        if (key == "Subscription Level")
            subscription.level = value;
        else if (key == "Number Of Devices")
            subscription.devices = value.getIntValue();
    }
}

// Needs level to be set, so applyOptions has to run first. The product range includes both ends.
bool AccountReply::isTopTier (const SubscriptionInfo& subscription)
{
    return subscription.level == "Zelvane"
           || (subscription.prodId >= topTierFirstProdId && subscription.prodId <= topTierLastProdId);
}

juce::String AccountReply::readDetails (const juce::var& reply, AccountInfo& account)
{
    const juce::String invalid = "Cannot connect to website, invalid response";

    for (auto& row : textFields)
    {
        const auto& value = reply[row.key];
        if (! isScalar (value))
            return invalid;
        account.*row.member = value.toString();
    }

    const auto& credits = reply["credits"];
    double balance = 0.0;
    // Missing credits leave the balance at 0; credits that are present but unreadable fail the
    // whole reply.
    if (! credits.isVoid() && ! readNumber (credits, balance))
        return invalid;
    account.credits = balance;
    account.banned = flag (reply, "banned");
    // Reset here because the loop further down only ever sets it to true.
    account.topTier = false;

    bool readable = true;
    // Cleared so that filling the same account again does not append to the old list.
    account.subscriptions.clear();
    if (const auto* list = listOf (reply, "subscriptions", readable))
    {
        for (auto& element : *list)
        {
            if (! element.isObject())
                return invalid;
            SubscriptionInfo subscription;
            bool optionsReadable = true;
            if (const auto* options = listOf (element, "options", optionsReadable))
                for (auto& option : *options)
                {
                    if (! isScalar (option))
                        return invalid;
                    subscription.options.push_back (option.toString());
                }
            // A null options list is fine when the key is missing, so readability is checked
            // separately after the loop.
            if (! optionsReadable || ! isScalar (element["name"]))
                return invalid;
            subscription.name = element["name"].toString();
            if (! readInt (element["prod_id"], subscription.prodId) || ! readInt (element["var_id"], subscription.varId))
                return invalid;
            account.subscriptions.push_back (std::move (subscription));
        }
    }
    // Has to be checked before the time_bank call below overwrites readable.
    if (! readable)
        return invalid;
    for (auto& subscription : account.subscriptions)
    {
        applyOptions (subscription);
        if (isTopTier (subscription))
            account.topTier = true;
    }

    account.timeBanks.clear();
    if (const auto* list = listOf (reply, "time_bank", readable))
    {
        for (auto& element : *list)
        {
            TimeBankEntry entry;
            // The object test comes first, so the keys are only looked up in an object. A missing
            // time counts as 0 seconds.
            if (! element.isObject() || ! readInt (element["prod_id"], entry.prodId)
                || ! readInt (element["time"], entry.seconds))
                return invalid;
            account.timeBanks.push_back (entry);
        }
    }
    if (! readable)
        return invalid;
    // Empty text means success.
    return {};
}
}
