/*
 * Predicts hourly rates and booking prices and picks the single status warning. Both price paths
 * build a fresh table of tier allowances, sort the units by priority and let each chargeable unit
 * draw from the table until it is used up, so the order decides which units are covered. The
 * status path goes through the rack unit by unit and falls back to credits and the send queue only
 * when no unit has a warning.
 */
#include "CreditPricing.h"

#include "RackModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace rkw
{
namespace
{
// Which allowances may cover a unit of a tier, tried in order: its own
// tier first, then every higher one.
struct Coverage
{
    const char* level;
    // A null entry ends the list early.
    std::array<const char*, 3> tiers;
};

const Coverage coverageTable[] = {
    { CreditPricing::topTier,    { CreditPricing::topTier, nullptr, nullptr } },
    { CreditPricing::middleTier, { CreditPricing::middleTier, CreditPricing::topTier, nullptr } },
    { CreditPricing::lowTier,    { CreditPricing::lowTier, CreditPricing::middleTier, CreditPricing::topTier } },
};

bool freeForNewUser (const Equip& unit, const AccountInfo& account)
{
    return unit.newUserFree && account.recentlyRegistered;
}

struct StatusRule
{
    const char* suffix;
    int threshold;
};

// The per-unit warnings, the first that applies wins.
enum StatusReading { upcomingReading, endingReading, idleReading, numReadings };
// The rows follow the order of StatusReading, as does the readings array in statusText; the two
// are matched by index alone.
const StatusRule statusRules[numReadings] = {
    { ": upcoming reservation, device removal: ", CreditPricing::reservationWarningSecs },
    { ": reservation ending, remaining: ",        CreditPricing::reservationWarningSecs },
    { ": idle, device removal: ",                 CreditPricing::idleWarningSecs },
};

// Seconds of credit left, or nothing when the balance lasts long enough (or
// the figure is no number at all).
bool lowCreditSeconds (float credits, float creditsPerHour, int& seconds)
{
    // Written as a negated comparison so that NaN also leaves here; it rules out a division by
    // zero too.
    if (! (creditsPerHour > 0.0f))
        return false;
    // 2 credits at 30 per hour last 240 seconds, below the limit of 300, so the warning shows
    // 04:00. A negative balance gives a negative time and warns as well.
    const float left = credits / creditsPerHour * 3600.0f;
    if (! (left < static_cast<float> (CreditPricing::lowCreditWarningSecs)))
        return false;
    // Clamped before the cast: a float beyond int's range has no int value.
    seconds = static_cast<int> (std::max (left, static_cast<float> (std::numeric_limits<int>::min() / 2)));
    return true;
}
}

juce::String CreditPricing::minutesSeconds (int seconds)
{
    char text[32];
    // Minutes are not carried into hours: 3725 gives 62:05.
    std::snprintf (text, sizeof (text), "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

int CreditPricing::secondsUntilUpcoming (const Equip& unit, const juce::String& email, std::int64_t nowMs)
{
    return unit.secondsUntilOthersReservation (email, nowMs);
}

int CreditPricing::secondsUntilEnding (const Equip& unit, std::int64_t nowMs)
{
    // Starting from the cap keeps the result within int however far off the end lies.
    std::int64_t seconds = noDeadlineSecs;
    for (const auto& reservation : unit.getReservations())
        if (reservation.endMs > nowMs)
            seconds = std::min (seconds, (reservation.endMs - nowMs) / 1000);
    return static_cast<int> (seconds);
}

juce::String CreditPricing::statusText (const StatusInputs& inputs)
{
    for (const int id : RackModel::rackEquipmentIds (inputs.rack, inputs.equipment))
    {
        const auto unit = RackModel::find (inputs.equipment, id);
        const int readings[numReadings] = {
            secondsUntilUpcoming (*unit, inputs.email, inputs.nowMs),
            secondsUntilEnding (*unit, inputs.nowMs),
            RackModel::hourlyRate (*unit) != 0.0f ? inputs.secondsUntilUserIdleTimeout
                                                   : inputs.secondsUntilIdleRemoval,
        };
        // All readings of one unit are tested before the next unit, so an idle warning on a lower
        // id hides a reservation warning on a higher one.
        for (int r = 0; r < numReadings; ++r)
            if (readings[r] < statusRules[r].threshold)
                return unit->longName + statusRules[r].suffix + minutesSeconds (readings[r]);
    }

    int seconds = 0;
    if (lowCreditSeconds (inputs.credits, inputs.creditsPerHour, seconds))
        return "Low credits, device removal: " + minutesSeconds (seconds);

    if (inputs.senderExists && inputs.sendQueueLength > congestedQueueLength)
        return uploadLimitedText;
    return {};
}

CreditPricing::Allowances CreditPricing::tierAllowances (const AccountInfo& account)
{
    Allowances allowances { { topTier, 0 }, { middleTier, 0 }, { lowTier, 0 } };
    for (const auto& subscription : account.subscriptions)
        if (subscription.level.isNotEmpty())
            allowances[subscription.level] += subscription.devices;
    return allowances;
}

bool CreditPricing::takeAllowance (Allowances& allowances, const juce::String& level)
{
    for (const auto& coverage : coverageTable)
    {
        if (level != coverage.level)
            continue;
        for (const char* tier : coverage.tiers)
        {
            if (tier == nullptr)
                break;
            // Trying the unit's own tier first saves the higher allowances for units that nothing
            // else covers. With lowTier at 0 and middleTier at 1, a lowTier unit uses up the
            // middleTier one.
            auto it = allowances.find (tier);
            if (it != allowances.end() && it->second > 0)
            {
                --it->second;
                return true;
            }
        }
        return false;
    }
    return false;
}

void CreditPricing::sortByPriority (Units& units)
{
    // Null entries must go before the sort, whose comparison dereferences both sides.
    units.erase (std::remove (units.begin(), units.end(), nullptr), units.end());
    std::stable_sort (units.begin(), units.end(),
                      [] (const auto& a, const auto& b) { return a->priority.load() > b->priority.load(); });
}

float CreditPricing::creditRate (Units units, const AccountInfo& account)
{
    auto allowances = tierAllowances (account);
    sortByPriority (units);

    float rate = 0.0f;
    for (const auto& unit : units)
    {
        // Skipped before takeAllowance, so a unit that costs nothing anyway leaves the allowance
        // to the next one.
        if (freeForNewUser (*unit, account) || unit->timeBank.load() > 0)
            continue;
        if (takeAllowance (allowances, unit->getLevel()))
            continue;
        // An hour is four quarters plus the base price: 0.5 per quarter and a base of 1 give 3.
        rate += static_cast<float> (4.0 * unit->quarterPrice + unit->basePrice);
    }
    return rate;
}

float CreditPricing::rackCreditRate (Units units, const juce::ValueTree& rack, const EquipMap& equipment,
                                     const AccountInfo& account)
{
    // Merged before pricing, so that both groups compete for one set of allowances by priority.
    for (auto& unit : RackModel::rackChargedUnits (rack, equipment))
        units.push_back (std::move (unit));
    return creditRate (std::move (units), account);
}

std::vector<BookingItem> CreditPricing::reservationCosts (Units units, std::int64_t startSec, std::int64_t endSec,
                                                          const EquipMap& equipment, const AccountInfo& account,
                                                          const juce::String& email)
{
    // A period that ends before it starts would price at a negative cost.
    if (endSec < startSec)
        return {};

    auto allowances = tierAllowances (account);

    const std::int64_t startMs = startSec * 1000;
    const std::int64_t endMs = endSec * 1000;
    Units ownBookings;
    for (const auto& [id, unit] : equipment)
    {
        if (unit == nullptr)
            continue;
        const auto reservations = unit->getReservations();
        const bool booked = std::any_of (reservations.begin(), reservations.end(), [&] (const Reservation& r) {
            // Both comparisons are strict: a booking that ends exactly when the period starts does
            // not overlap it.
            return r.email == email && r.startMs < endMs && startMs < r.endMs;
        });
        if (booked)
            ownBookings.push_back (unit);
    }
    sortByPriority (ownBookings);
    for (const auto& unit : ownBookings)
        if (! freeForNewUser (*unit, account))
            takeAllowance (allowances, unit->getLevel());

    const std::int64_t duration = endSec - startSec;
    // Whole quarters of 900 seconds: a period of 3000 seconds counts as 3.
    const std::int64_t quarters = duration / 900;

    sortByPriority (units);
    std::vector<BookingItem> items;
    for (const auto& unit : units)
    {
        if (freeForNewUser (*unit, account))
            continue;

        BookingItem item { unit->prodId, startSec, endSec, 0.0f, 0 };
        const bool covered = takeAllowance (allowances, unit->getLevel());
        // The time bank pays only when it exceeds the full duration; it is never split with
        // credits. A covered unit is still listed, with zero cost and zero time.
        if (! covered && unit->timeBank.load() > duration)
            item.timeBankSecs = static_cast<int> (duration);
        else if (! covered)
            item.cost = static_cast<float> (static_cast<double> (quarters) * unit->quarterPrice + unit->basePrice);
        items.push_back (item);
    }
    return items;
}
}
