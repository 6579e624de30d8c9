#pragma once

namespace rkw
{
// What the stop-time balancing moves between the two ends: half the
// difference of their buffers, cut to a whole number of samples at the host
// rate and at the transmit rate alike (a multiple of the rates' common
// period), so that the link's lag stays exact when the rates differ.
struct BalanceAmount
{
    // Samples the play-out rings gain (> 0, zeros appended) or lose (< 0).
    int hostSamples = 0;
    // Transmit-rate samples the server's queue loses (> 0) or gains (< 0).
    long long transmitSamples = 0;
    // The MODIFY_QUEUE_SIZE delta in ms: the server's change, nudged by a
    // millionth of a sample away from zero so that a truncating server
    // still moves the whole count.
    double serverDeltaMs = 0.0;

    // f: the buffer difference in ms (server minus client).
    static BalanceAmount of (float f, double hostRate, double transmitRate);
};
}
