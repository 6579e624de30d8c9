#include "ClientToServer.h"
#include "ServerToClientChans.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made on a thread while that thread has counting
// switched on; other threads ("CTS", "Sender") allocate freely.
namespace
{
thread_local bool countingHere = false;
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (countingHere)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct CountingScope
{
    CountingScope() { countingHere = true; }
    ~CountingScope() { countingHere = false; }
};

struct NullSink : rkw::ServerToClientChan::IndicatorSink
{
    void setIndicatorValue (int, int index, double value) noexcept override { last = value + index; }
    double last = 0;
};
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// The audio thread's whole share of the link, in steady state: the capture
// push into "CTS", the play-out (with meter and level records on the way)
// and the local play-out of the input.
TEST (RealtimeAllocation, PushAndPlayoutNeverAllocate)
{
    {
        // The counter itself sees an allocation.
        CountingScope counting;
        auto probe = std::make_unique<int> (1);
    }
    ASSERT_EQ (allocations.exchange (0), 1);

    for (const int blockSize : { 64, 512 })
    {
        rkw::ClientToServer cts;
        cts.rebuild (nullptr, 2, 48000.0, 44100.0, 0, 24, 512001);
        rkw::ServerToClientChans back;
        back.rebuild (2, 48000.0, 48000.0, 0, 24, 512001);
        rkw::PositionLevelsTable levels;
        NullSink sink;

        std::vector<float> left (std::size_t (blockSize), 0.25f), right (std::size_t (blockSize), -0.25f);
        const float* block[] = { left.data(), right.data() };
        std::vector<float> out (static_cast<std::size_t> (blockSize));
        // Less than a ring's worth in all, so nothing depends on how fast "CTS" drains.
        const int blocks = std::min (2000, 400000 / blockSize);

        // Enough returned audio, with readings between, for every block.
        for (int b = 0; b < blocks; ++b)
        {
            back.getChannel (0)->pushSamples (left.data(), blockSize);
            back.getChannel (1)->pushSamples (right.data(), blockSize);
            back.pushMeter (7, 1, 0.5);
            back.pushLevels (b % 8, 0.1f, 0.2f, false, true, false);
        }

        bool allPushed = true;
        {
            CountingScope counting;
            for (int b = 0; b < blocks; ++b)
            {
                allPushed &= cts.push (block, 2, blockSize);
                for (int ch = 0; ch < 2; ++ch)
                    back.playout (ch, out.data(), blockSize, levels, &sink);
                if (b % 50 == 0)
                    back.pushInput (block, 2, 2, blockSize);
            }
        }
        EXPECT_EQ (allocations.load(), 0) << "block size " << blockSize;
        EXPECT_TRUE (allPushed);
        EXPECT_TRUE (levels.isKnown (3));
        allocations = 0;
    }
}
