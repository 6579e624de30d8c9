/*
 * Keeps reservations per unit while bookings and cancellations arrive per product, so both go
 * through productOf to find the units they touch. Booking tests and fills the lists, cancelling
 * takes entries out by id, and the status side reads a copy. Requests are recorded with their
 * outcome, whether they succeeded or not. One mutex guards the lists, the id counter and the
 * records, and the getters return copies, so callers hold no reference into guarded state.
 */
#include "SimCalendar.h"

#include <algorithm>

namespace rkw::sim
{
SimCalendar::SimCalendar (const Scenario& scenario)
{
    for (const auto& u : scenario.units)
    {
        productOf[u.equipId] = u.prodId;
        byUnit[u.equipId] = u.status.reservations;
        // Ids given out later must not collide with seeded ones: a seeded 6200 moves nextId to
        // 6201, while a seeded 40 leaves it at 5000.
        for (const auto& r : u.status.reservations)
            nextId = std::max (nextId, r.reservationId + 1);
    }
}

bool SimCalendar::overlaps (const Scenario::Reservation& r, std::int64_t startMs, std::int64_t endMs)
{
    // Intervals are half open, so a reservation from 1000 to 2000 leaves room for one that starts
    // at 2000.
    return startMs < r.endMs && r.startMs < endMs;
}

double SimCalendar::book (const ClientAudio::msg_calendar_info& request)
{
    std::lock_guard<std::mutex> g (lock);
    double cost = 0.0;
    for (const auto& item : request.reservations())
    {
        const std::int64_t startMs = item.start_time() * 1000, endMs = item.end_time() * 1000;
        Booking booking { item, false, 0 };
        // An entry of zero or negative length is refused from the start; a product id that no unit
        // has is refused because any stays false.
        bool any = false, free = endMs > startMs;
        for (const auto& [equipId, prodId] : productOf)
        {
            if (prodId != item.prod_id())
                continue;
            any = true;
            const auto& list = byUnit[equipId];
            free = free && std::none_of (list.begin(), list.end(), [&] (const auto& r) { return overlaps (r, startMs, endMs); });
        }
        if (any && free)
        {
            booking.accepted = true;
            booking.reservationId = nextId++;
            // The product's units all get the same id, which lets cancel remove them together.
            // Later entries of the same request are tested against this one, so a second entry
            // that overlaps it for the same product is refused.
            for (const auto& [equipId, prodId] : productOf)
                if (prodId == item.prod_id())
                    byUnit[equipId].push_back ({ startMs, endMs, item.email(), booking.reservationId });
            cost += item.cost();
        }
        log.push_back ("reservation of product " + std::to_string (item.prod_id()) + " " + std::to_string (item.start_time())
                       + "-" + std::to_string (item.end_time()) + " " + item.tz() + " for " + item.email()
                       + (booking.accepted ? ": accepted as " + std::to_string (booking.reservationId) : ": refused"));
        booked.push_back (std::move (booking));
    }
    return cost;
}

bool SimCalendar::cancel (const ClientAudio::msg_reservation_cancel& request)
{
    std::lock_guard<std::mutex> g (lock);
    bool removed = false;
    for (auto& [equipId, list] : byUnit)
    {
        if (productOf[equipId] != request.prod_id())
            continue;
        const auto before = list.size();
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [&] (const auto& r) { return r.reservationId == request.reservation_id(); }),
                    list.end());
        removed = removed || list.size() != before;
    }
    log.push_back ("cancel of reservation " + std::to_string (request.reservation_id()) + ", product "
                   + std::to_string (request.prod_id()) + " " + std::to_string (request.start_time()) + "-"
                   + std::to_string (request.end_time()) + (removed ? ": removed" : ": unknown"));
    cancelled.push_back ({ request, removed });
    return removed;
}

std::vector<Scenario::Reservation> SimCalendar::reservationsOf (int equipId) const
{
    std::lock_guard<std::mutex> g (lock);
    const auto it = byUnit.find (equipId);
    auto list = it != byUnit.end() ? it->second : std::vector<Scenario::Reservation> {};
    // The extra entry goes only into the returned copy, so book does not see it. Its slot repeats
    // after eight calls but its id does not: count 9 gives slot 1, from 900000 to 1800000 ms after
    // the base, with id 900009.
    if (flood)
    {
        ++floodCount;
        const std::int64_t quarter = 900000;
        list.push_back ({ floodBaseMs + quarter * (floodCount % 8), floodBaseMs + quarter * (floodCount % 8 + 1), "flood@example.com", 900000 + floodCount });
    }
    return list;
}

void SimCalendar::setReservations (int equipId, std::vector<Scenario::Reservation> reservations)
{
    std::lock_guard<std::mutex> g (lock);
    byUnit[equipId] = std::move (reservations);
}

void SimCalendar::setFlood (bool on, std::int64_t baseMs)
{
    std::lock_guard<std::mutex> g (lock);
    flood = on;
    floodBaseMs = baseMs;
}

std::vector<SimCalendar::Booking> SimCalendar::bookings() const
{
    std::lock_guard<std::mutex> g (lock);
    return booked;
}

std::vector<SimCalendar::Cancellation> SimCalendar::cancellations() const
{
    std::lock_guard<std::mutex> g (lock);
    return cancelled;
}

std::vector<std::string> SimCalendar::lines() const
{
    std::lock_guard<std::mutex> g (lock);
    return log;
}
}
