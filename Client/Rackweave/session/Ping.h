#pragma once

#include "Sender.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace rkw
{
// The round-trip probe of one granted connection: ten PING_REQ/PING_RSP
// exchanges back to back give half the network's response time; the audio
// link's own round trips (one per GO) are kept here as well.
class Ping
{
public:
    static constexpr int numRoundTrips = 10;
    static constexpr int exchangesMeasured = 10;

    // Sends the first ping at once.
    explicit Ping (std::shared_ptr<Sender> sender);

    void send();
    // Mean of the recorded response times in ms (0 without any); logged.
    float averageResponse() const;

    // "Session" thread.
    int exchanges = 0;
    std::uint32_t sendTime = 0;
    std::uint32_t responseTime = 0;
    std::vector<std::uint32_t> responseTimes;

    // Written by the audio thread's blocks only.
    std::array<int, numRoundTrips> roundTrips {};
    int roundTripIndex = 0;
    std::atomic<int> meanRoundTrip { 0 };
    // The current rack's processing delay, added to the playback lead.
    std::atomic<int> rackProcessingDelayMs { 0 };

    // Fills every round-trip entry and the mean with one value.
    void fillRoundTrips (int ms);
    // Stores one measured round trip cyclically and returns the new mean.
    int addRoundTrip (int ms);

private:
    std::shared_ptr<Sender> sender;
};
}
