#pragma once

#include "AccountInfo.h"
#include "BookingItem.h"
#include "Chain.h"
#include "Equip.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace rkw
{
// The client's price predictions and the one-line warning under the editor's
// tabs. Every function works on the inputs it is given and keeps nothing; the
// server does the real charging.
class CreditPricing
{
public:
    using EquipMap = Chain::EquipMap;
    using Units = std::vector<std::shared_ptr<Equip>>;
    using Allowances = std::map<juce::String, int>;

    // Tiers, highest first.
    static constexpr const char* topTier = "Zelvane";
    static constexpr const char* middleTier = "Quenby";
    static constexpr const char* lowTier = "Corbrill";

    // Thresholds of the status line, in seconds, and of the send queue.
    static constexpr int reservationWarningSecs = 600;
    static constexpr int idleWarningSecs = 180;
    static constexpr int lowCreditWarningSecs = 300;
    static constexpr int noDeadlineSecs = 86400;
    static constexpr std::size_t congestedQueueLength = 250000;

    static constexpr const char* uploadLimitedText = "Upload bandwidth limited, connection might drop";

    // Everything the status line looks at, as it is at the time of the call.
    struct StatusInputs
    {
        juce::String email;                 // the setting "email"
        juce::ValueTree rack;               // the live rack
        EquipMap equipment;                 // a copy of the session's map
        std::int64_t nowMs = 0;             // wall clock, ms since 1970
        float credits = 0.0f;
        float creditsPerHour = 0.0f;
        int secondsUntilIdleRemoval = noDeadlineSecs;
        int secondsUntilUserIdleTimeout = noDeadlineSecs;
        bool senderExists = false;
        std::size_t sendQueueLength = 0;
    };

    // The warning to show, or an empty text. Per rack unit, in ascending id
    // order: an upcoming reservation of another account, the end of a
    // reservation, idle removal; then low credits, then a congested queue.
    static juce::String statusText (const StatusInputs& inputs);

    // Seconds until the unit's next reservation by another account starts,
    // noDeadlineSecs when none starts within that.
    static int secondsUntilUpcoming (const Equip& unit, const juce::String& email, std::int64_t nowMs);
    // Seconds until the first of the unit's reservations that are running or
    // future ends (any account), noDeadlineSecs when none ends within that.
    static int secondsUntilEnding (const Equip& unit, std::int64_t nowMs);

    // "%02d:%02d" of seconds / 60 and seconds % 60 (negative stays negative).
    static juce::String minutesSeconds (int seconds);

    // Tier name -> number of units the account's subscriptions cover; the
    // three tiers are always present.
    static Allowances tierAllowances (const AccountInfo& account);

    // Lowers the first allowance that may cover a unit of this level (its
    // own tier, then each higher one). False when none is left.
    static bool takeAllowance (Allowances& allowances, const juce::String& level);

    // Predicted credits per hour of the given units.
    static float creditRate (Units units, const AccountInfo& account);

    // The same for the given units together with the rack's charged units
    // (a unit in both counts twice).
    static float rackCreditRate (Units units, const juce::ValueTree& rack, const EquipMap& equipment,
                                 const AccountInfo& account);

    // The booking price list for the given units from startSec to endSec.
    // The user's own bookings of the period (found in equipment) use the
    // allowances first. A reversed period books nothing.
    static std::vector<BookingItem> reservationCosts (Units units, std::int64_t startSec, std::int64_t endSec,
                                                      const EquipMap& equipment, const AccountInfo& account,
                                                      const juce::String& email);

    // Orders units by priority, largest first (stable, null entries dropped).
    static void sortByPriority (Units& units);
};
}
