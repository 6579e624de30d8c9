#pragma once

#include "ClientAudioIntf.pb.h"
#include "Scenario.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rkw::sim
{
// The rack server's reservation book: seeded from the scenario's unit
// statuses, it takes CALENDAR_INFO requests and RESERVATION_CANCEL
// cancellations the way the server does and keeps every one it received.
// The status responses report each unit's reservations from here.
//
// Times: a request carries UTC seconds; a cancellation carries seconds
// shifted by the client's UTC offset, so the book finds the reservation by
// its id and keeps the shifted times only in the record. Thread-safe.
class SimCalendar
{
public:
    struct Booking
    {
        ClientAudio::msg_reservation_info request;
        bool accepted = false;
        int reservationId = 0;  // the id given, when accepted
    };

    struct Cancellation
    {
        ClientAudio::msg_reservation_cancel request;
        bool removed = false;
    };

    explicit SimCalendar (const Scenario& scenario);

    // Books every entry whose time is free on each unit of its product id;
    // returns the credits the accepted entries cost.
    double book (const ClientAudio::msg_calendar_info& request);
    // True when a reservation with that id and product was removed.
    bool cancel (const ClientAudio::msg_reservation_cancel& request);

    std::vector<Scenario::Reservation> reservationsOf (int equipId) const;
    void setReservations (int equipId, std::vector<Scenario::Reservation> reservations);
    // While on, every reservationsOf gives a list that differs from the last
    // one (an extra reservation whose id counts up), for thread tests.
    void setFlood (bool on, std::int64_t baseMs = 0);

    std::vector<Booking> bookings() const;
    std::vector<Cancellation> cancellations() const;
    std::vector<std::string> lines() const;

private:
    static bool overlaps (const Scenario::Reservation& r, std::int64_t startMs, std::int64_t endMs);

    mutable std::mutex lock;
    std::map<int, int> productOf;                                   // equipment id -> product id
    std::map<int, std::vector<Scenario::Reservation>> byUnit;       // equipment id -> reservations
    int nextId = 5000;
    bool flood = false;
    std::int64_t floodBaseMs = 0;
    mutable int floodCount = 0;
    std::vector<Booking> booked;
    std::vector<Cancellation> cancelled;
    std::vector<std::string> log;
};
}
