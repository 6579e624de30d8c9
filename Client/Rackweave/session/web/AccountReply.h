#pragma once

#include "AccountInfo.h"

#include <juce_core/juce_core.h>

namespace rkw
{
// Reading the web site's log-in reply. The reply is personal data: callers
// log only its length and its classification, never its text.
class AccountReply
{
public:
    // How the raw text looks before it is parsed, first match wins.
    enum class Kind { authData, incorrectPassword, accessFailed, captcha, unknown };

    static Kind classify (const juce::String& reply);
    // The job's error text for a kind other than authData.
    static juce::String errorText (Kind kind);
    // A short name for the log.
    static juce::String describe (Kind kind);

    // JSON object or array; false for empty text, a parse error, nesting
    // deeper than maxNesting, a number with more than maxIntegerDigits
    // digits before its point or a minus sign before anything but a digit
    // (the framework's reader would overflow its stack or its integer on
    // those).
    static bool parse (const juce::String& text, juce::var& result);

    static constexpr int maxNesting = 64;
    static constexpr int maxIntegerDigits = 18;
    static constexpr int maxExponentDigits = 5;

    // A flag key holds the text "yes" for true; anything else, a JSON true
    // included, is false.
    static bool flag (const juce::var& reply, const juce::Identifier& key);

    // auth, subscriber, recentlyRegistered, recentOrder, hasCredits, entitled
    // and accountLimitExceeded.
    static void readAuthorisation (const juce::var& reply, AccountInfo& account);

    // ipAddr, registerDate, lastOrderDate, credits, banned, the subscriptions
    // (with level, devices and topTier) and the time banks. Returns an error
    // text when a value has a type that cannot be read (the fields read
    // before it keep their new values), empty text otherwise.
    static juce::String readDetails (const juce::var& reply, AccountInfo& account);

    // Splits each option at its first ": " and applies "Subscription Level"
    // and "Number Of Devices"; later options win.
    static void applyOptions (SubscriptionInfo& subscription);
    static bool isTopTier (const SubscriptionInfo& subscription);

    // A whole number in the 32-bit range, as a JSON number or its text; a
    // missing value reads as 0.
    static bool readInt (const juce::var& value, int& result);

    static constexpr int topTierFirstProdId = 62047;
    static constexpr int topTierLastProdId = 62052;
};
}
