#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace rkw
{
// One subscription of the account; level and devices come from its options
// "Subscription Level" and "Number Of Devices".
struct SubscriptionInfo
{
    juce::String name;
    int prodId = 0;
    int varId = 0;
    std::vector<juce::String> options;
    juce::String level;
    int devices = 0;
};

// Prepaid time the account holds for one product.
struct TimeBankEntry
{
    int prodId = 0;
    int seconds = 0;
};

// The logged-in account, filled by the log-in job from the web reply.
struct AccountInfo
{
    bool auth = false;
    bool subscriber = false;
    bool recentlyRegistered = false;
    bool recentOrder = false;
    bool hasCredits = false;
    bool banned = false;
    bool entitled = false;
    bool accountLimitExceeded = false;
    bool topTier = false;
    juce::String ipAddr;
    juce::String registerDate;
    juce::String lastOrderDate;
    double credits = 0.0;
    std::int64_t macAddress = 0;
    juce::String deviceId;
    std::vector<SubscriptionInfo> subscriptions;
    std::vector<TimeBankEntry> timeBanks;
};
}
