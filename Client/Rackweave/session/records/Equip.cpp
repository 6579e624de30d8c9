/*
 * Turns the protobuf records of one rack unit into values that other threads can read while new
 * ones arrive. The constructor copies the fixed data once; updateStatus then refreshes the
 * atomics, swaps in the reservation list and schedule view together under textLock, and announces
 * a changed reservation key. The watch list and menu entries are not stored: each query walks a
 * table of conditions from the top and takes the first match, so the row order is part of the
 * logic.
 */
#include "Equip.h"

#include "DisplayText.h"
#include "NumberText.h"

namespace rkw
{
namespace
{
using Status = ClientAudio::equip_status;

// Converts without escaping. The model and category are stored this way and compared with literals
// such as "RND_SUM" and "chain", which escaping could break.
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// A text the user interface draws.
juce::String shownText (const std::string& text)
{
    return DisplayText::escapeControls (fromUtf8 (text));
}

struct Inputs
{
    bool mayBeFirst;
    float credits;
};

using Condition = bool (*) (const Equip&, const Inputs&);

bool firstOnly (const Equip& e, const Inputs& in)   { return ! in.mayBeFirst && e.model == "RND_SUM"; }
bool needsUpdate (const Equip& e, const Inputs&)    { return e.needsUpdate; }
bool offline (const Equip& e, const Inputs&)        { return ! e.online; }
bool inRepair (const Equip& e, const Inputs&)       { return e.state.load() == Status::OUT_FOR_REPAIR; }
bool usedByMe (const Equip& e, const Inputs&)       { return e.usage.load() == Status::USED_BY_ME; }
bool usedByOther (const Equip& e, const Inputs&)    { return e.usage.load() == Status::USED_BY_OTHER; }
// Holds for USED_BY_ME and USED_BY_OTHER too, so it means an unknown usage only in a row below the
// tests for those two.
bool usedUnknown (const Equip& e, const Inputs&)    { return e.usage.load() != Status::NOT_USED; }
bool notUsed (const Equip& e, const Inputs&)        { return e.usage.load() == Status::NOT_USED; }
bool reserved (const Equip& e, const Inputs&)       { return e.state.load() == Status::RESERVED; }
bool noCost (const Equip& e, const Inputs&)         { return e.state.load() == Status::NO_COST; }
// At 0.05 credits a unit is blocked unless its included flag is set; exactly 0.1f is enough for
// any unit.
bool noCredit (const Equip& e, const Inputs& in)    { return in.credits < 0.1f && ! e.included.load(); }
bool always (const Equip&, const Inputs&)           { return true; }

struct WatchRow
{
    Condition first, second;
    const char* text;
    juce::uint32 colour;
};

// The watch list's availability text: the first row whose conditions both hold.
const WatchRow watchTable[] = {
    { firstOnly,   always,   "First Device Only", Equip::white },
    { needsUpdate, always,   "Update Plugin",     Equip::orange },
    { inRepair,    always,   "Out For Repair",    Equip::lightGrey },
    { usedByMe,    always,   "In Rack",           Equip::lightGreenFaded },
    { usedByOther, always,   "Unavailable",       Equip::lightGrey },
    { notUsed,     reserved, "Reserved",          Equip::lightGreen },
    { notUsed,     noCost,   "Free",              Equip::lightGreen },
    { notUsed,     noCredit, "Unavailable",       Equip::lightGrey },
    { notUsed,     always,   "Available",         Equip::white },
};

enum class Selectable { no, yes, unlessNoCredit };

struct MenuRow
{
    Condition condition;
    Selectable selectable;
    juce::uint32 colour;
    const char* text;  // none: the hourly price
};

// The equipment menu's entry for a unit: the first row whose condition holds.
const MenuRow menuTable[] = {
    { firstOnly,   Selectable::no,             Equip::white,           "First Device Only" },
    { needsUpdate, Selectable::no,             Equip::orange,          "Update Plugin" },
    { offline,     Selectable::no,             Equip::white,           "Unavailable" },
    { inRepair,    Selectable::no,             Equip::white,           "Out For Repair" },
    { usedByMe,    Selectable::no,             Equip::lightGreenFaded, "In Rack" },
    { usedByOther, Selectable::no,             Equip::white,           "Unavailable" },
    { usedUnknown, Selectable::no,             Equip::white,           "Unknown" },
    { reserved,    Selectable::yes,            Equip::lightGreen,      "Reserved" },
    { noCost,      Selectable::yes,            Equip::lightGreen,      "Free" },
    { always,      Selectable::unlessNoCredit, Equip::white,           nullptr },
};

// Clamps the count before it sizes an array: -3 becomes 0 and 5000 becomes 4096. A negative count
// cast to size_t would request a huge allocation.
int indicatorCount (int announced)
{
    return juce::jlimit (0, Equip::maxIndicators, announced);
}
}

// Members are initialised in the header's declaration order, whatever the order here.
// numIndicators must stay declared ahead of indicatorValues, which it sizes, and state and usage
// ahead of scheduleView, whose first view copies their defaults so that readers get a view before
// any status arrives.
Equip::Equip (const ClientAudio::equip_info& info, bool needsUpdateFlag)
    : equipId (info.equip_id()),
      prodId (info.prod_id()),
      linkType (info.link_type()),
      numChannels (info.num_channels()),
      basePrice (info.base_price()),
      quarterPrice (info.quarter_price()),
      newUserFree (info.new_user_free()),
      needsUpdate (needsUpdateFlag),
      online (info.online()),
      model (fromUtf8 (info.model())),
      manufacturer (shownText (info.manufacturer())),
      category (fromUtf8 (info.category())),
      converter (shownText (info.converter())),
      format (shownText (info.format())),
      instanceName (shownText (info.short_name())),
      longName (shownText (info.long_name())),
      numIndicators (indicatorCount (info.num_indicators())),
      indicatorValues (new std::atomic<double>[static_cast<size_t> (numIndicators)]),
      displayTexts (numDisplayTexts, juce::String (defaultDisplayText)),
      scheduleView (std::make_shared<const ScheduleView> (ScheduleView { state.load(), usage.load(), {} }))
{
    // Before C++20 a default-constructed atomic holds no set value, so each one gets its zero
    // here.
    for (int i = 0; i < numIndicators; ++i)
        indicatorValues[static_cast<size_t> (i)].store (0.0);
}

Equip::~Equip() = default;

void Equip::updateStatus (const ClientAudio::equip_status& status)
{
    // A unit that needs an update keeps the state and usage it has, whatever the server reports;
    // the values below are still taken over.
    if ((status.state() != state.load() || status.usage() != usage.load()) && ! needsUpdate)
    {
        state.store (status.state());
        usage.store (status.usage());
    }
    preview.store (status.preview());
    minutesPerCredit.store (static_cast<float> (status.minutes_per_credit()));
    priority.store (status.priority());
    timeBank.store (status.time_bank());
    included.store (status.included());

    std::vector<Reservation> received;
    received.reserve (static_cast<size_t> (status.reservations_size()));
    // Being a sum, the key does not depend on the order of the reservations: id 5 from 1000 to
    // 2000 adds 3005 plus its e-mail hash wherever it stands. An empty list gives 0, the key's
    // initial value, so a first status without reservations sends no message.
    std::uint64_t key = 0;
    for (const auto& res : status.reservations())
    {
        received.push_back ({ res.reservation_id(), res.start_ms(), res.end_ms(), shownText (res.email()) });
        // Hashed over the bytes as received, so that a text conversion never changes the key.
        key += static_cast<std::uint64_t> (static_cast<std::int64_t> (res.reservation_id()))
             + static_cast<std::uint64_t> (res.start_ms()) + static_cast<std::uint64_t> (res.end_ms())
             + fnv1a (res.email().data(), res.email().size());
    }
    // Copies received, so it must come before the move below. State and usage come from the
    // atomics, not the message, so a unit that needs an update shows its held values here as well.
    auto view = std::make_shared<const ScheduleView> (ScheduleView { state.load(), usage.load(), received });
    {
        const std::lock_guard<std::mutex> guard (textLock);
        level = fromUtf8 (status.level());
        reservations = std::move (received);
        scheduleView = std::move (view);
    }
    // Comes after the new list is in place, so a listener that asks for the reservations does not
    // get the previous ones.
    if (key != reservationKey.load())
    {
        reservationKey.store (key);
        sendActionMessage (reservationsUpdatedMessage);
    }
}

std::uint64_t Equip::fnv1a (const char* bytes, size_t size)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        // Without the cast, a byte such as 0xC3 would be sign-extended where char is signed and
        // give another hash.
        hash ^= static_cast<unsigned char> (bytes[i]);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Hashes the e-mails as the list holds them. For a list from getReservations these are the escaped
// texts, whereas updateStatus hashes the received bytes.
std::uint64_t Equip::reservationKeyOf (const std::vector<Reservation>& list)
{
    std::uint64_t key = 0;
    for (const auto& res : list)
    {
        const char* utf8 = res.email.toRawUTF8();
        key += static_cast<std::uint64_t> (static_cast<std::int64_t> (res.reservationId))
             + static_cast<std::uint64_t> (res.startMs) + static_cast<std::uint64_t> (res.endMs)
             + fnv1a (utf8, res.email.getNumBytesAsUTF8());
    }
    return key;
}

int Equip::secondsUntilOthersReservation (const juce::String& email) const
{
    return secondsUntilOthersReservation (email, juce::Time::currentTimeMillis());
}

// Gives the whole seconds to the nearest future start under another e-mail, capped at one day.
// With nowMs 10000 and a start at 71999 the result is 61, as the division drops the remainder.
// Reservations already begun are skipped.
int Equip::secondsUntilOthersReservation (const juce::String& email, std::int64_t nowMs) const
{
    std::int64_t seconds = 86400;
    for (const auto& res : getReservations())
        if (res.startMs > nowMs && res.email != email)
            seconds = std::min (seconds, (res.startMs - nowMs) / 1000);
    return static_cast<int> (seconds);
}

// An unused, reserved unit shows "Reserved" even at 0 credits, because that row stands above the
// credit test. If no row matches, as with an unknown usage on a unit that none of the first three
// rows catches, text and colour keep the caller's values.
void Equip::getWatchStatus (juce::String& text, juce::Colour& colour, bool mayBeFirst, float credits) const
{
    const Inputs in { mayBeFirst, credits };
    for (const auto& row : watchTable)
    {
        if (row.first (*this, in) && row.second (*this, in))
        {
            text = row.text;
            colour = juce::Colour (row.colour);
            return;
        }
    }
}

// The table's last row always holds, so the loop itself returns. Only that priced row looks at the
// balance: reserved and free units stay selectable at 0 credits.
EquipMenuStatus Equip::getMenuStatus (bool mayBeFirst, float credits) const
{
    const Inputs in { mayBeFirst, credits };
    for (const auto& row : menuTable)
    {
        if (! row.condition (*this, in))
            continue;
        EquipMenuStatus result;
        result.colour = row.colour;
        result.selectable = row.selectable == Selectable::yes
                         || (row.selectable == Selectable::unlessNoCredit && ! noCredit (*this, in));
        if (row.text != nullptr)
            result.text = row.text;
        else
        {
            // Loaded once, so the zero test and the division see the same value. 8 minutes per
            // credit gives 7.5 credits per hour.
            const float minutes = minutesPerCredit.load();
            const double perHour = minutes == 0.0f ? 0.0 : 60.0 / static_cast<double> (minutes);
            result.text = NumberText::format (perHour, 2) + " cr/hr";
        }
        return result;
    }
    return {};
}

juce::String Equip::getLevel() const
{
    const std::lock_guard<std::mutex> guard (textLock);
    return level;
}

std::vector<Reservation> Equip::getReservations() const
{
    const std::lock_guard<std::mutex> guard (textLock);
    return reservations;
}

// Copies only the pointer under the lock; the caller's copy keeps its view alive after
// updateStatus installs the next one.
std::shared_ptr<const ScheduleView> Equip::getScheduleView() const
{
    const std::lock_guard<std::mutex> guard (textLock);
    return scheduleView;
}

std::vector<juce::String> Equip::getDisplayTexts() const
{
    const std::lock_guard<std::mutex> guard (textLock);
    return displayTexts;
}

void Equip::setDisplayText (int index, const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (textLock);
    if (index >= 0 && index < static_cast<int> (displayTexts.size()))
        displayTexts[static_cast<size_t> (index)] = text;
}

double Equip::getIndicatorValue (int index) const
{
    if (index < 0 || index >= numIndicators)
        return 0.0;
    // Relaxed order is enough, as a reading stands alone and publishes no other data.
    return indicatorValues[static_cast<size_t> (index)].load (std::memory_order_relaxed);
}

void Equip::setIndicatorValue (int index, double value)
{
    if (index >= 0 && index < numIndicators)
        indicatorValues[static_cast<size_t> (index)].store (value, std::memory_order_relaxed);
}
}
