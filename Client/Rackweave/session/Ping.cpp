/*
 * Times ping exchanges and keeps a running mean of the audio link's round trips. Constructing the
 * object sends the first ping; the link's round trips go through a ring whose mean is published in
 * an atomic for other threads.
 */
#include "Ping.h"

#include <numeric>

namespace rkw
{
Ping::Ping (std::shared_ptr<Sender> s) : sender (std::move (s))
{
    responseTimes.reserve (exchangesMeasured);
    send();
}

void Ping::send()
{
    // Stamped before the send: a thread that stalls after writing would
    // otherwise measure the round trip short.
    sendTime = juce::Time::getMillisecondCounter();
    if (sender != nullptr)
        sender->sendNow (makeEnvelope (ClientAudio::msg_base::PING_REQ));
}

float Ping::averageResponse() const
{
    float mean = 0.0f;
    if (! responseTimes.empty())
        mean = float (std::accumulate (responseTimes.begin(), responseTimes.end(), 0.0) / double (responseTimes.size()));
    juce::Logger::writeToLog (" ping, avg rsp time: " + juce::String (mean));
    return mean;
}

void Ping::fillRoundTrips (int ms)
{
    // The mean divides by ten from the start: over a ring of zeros, a first trip of 40 ms would
    // give 4.
    roundTrips.fill (ms);
    roundTripIndex = 0;
    meanRoundTrip.store (ms);
}

int Ping::addRoundTrip (int ms)
{
    roundTrips[std::size_t (roundTripIndex)] = ms;
    roundTripIndex = (roundTripIndex + 1) % numRoundTrips;
    // Integer division drops the fraction: nine entries of 40 and a new 45 make 405, which gives
    // 40.
    const int mean = std::accumulate (roundTrips.begin(), roundTrips.end(), 0) / numRoundTrips;
    meanRoundTrip.store (mean);
    return mean;
}
}
