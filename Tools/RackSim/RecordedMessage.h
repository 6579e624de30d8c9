#pragma once

#include "ClientAudioIntf.pb.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace rkw::sim
{
// One envelope that crossed the wire, with the time it did: for received
// envelopes the moment its frame was read from the socket (before any
// emulated network delay), for sent ones the moment its frame was written.
struct RecordedMessage
{
    std::shared_ptr<const ClientAudio::msg_base> envelope;
    std::chrono::steady_clock::time_point time;
    double ms = 0.0;          // milliseconds since the simulator started
    int connection = 0;       // 1 for the first accepted connection, and so on
    std::size_t payloadBytes = 0;

    int id() const { return int (envelope->id()); }
};
}
