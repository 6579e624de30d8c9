#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace rkw::bench
{
// The host's audio thread: calls the block function once per block of
// blockSize samples, each at the wall-clock moment the host would (a block
// that ends late is followed at once, never skipped).
class PacedBlockDriver
{
public:
    // firstSample: the running sample index of the block; n its length.
    using BlockFunction = std::function<void (std::int64_t firstSample, int n)>;

    PacedBlockDriver() = default;
    ~PacedBlockDriver() { stop(); }

    PacedBlockDriver (const PacedBlockDriver&) = delete;
    PacedBlockDriver& operator= (const PacedBlockDriver&) = delete;

    // realtimePriority above 0: the thread asks for SCHED_FIFO at that
    // priority, as a host's audio thread runs.
    void start (int blockSize, double sampleRate, BlockFunction block, int realtimePriority = 0);
    void stop();

    std::int64_t samplesDone() const { return done.load(); }
    // Blocks that began more than one block duration after their due time.
    std::int64_t lateBlocks() const { return late.load(); }
    // Whether the thread got the real-time priority it asked for.
    bool isRealtime() const { return realtime.load(); }

private:
    void run();

    int size = 512;
    int priority = 0;
    std::atomic<bool> realtime { false };
    double rate = 48000.0;
    BlockFunction fn;
    std::atomic<bool> running { false };
    std::atomic<std::int64_t> done { 0 };
    std::atomic<std::int64_t> late { 0 };
    std::thread thread;
};
}
