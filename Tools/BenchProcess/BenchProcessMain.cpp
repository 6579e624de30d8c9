// Cost of MainProcessor::processBlock on the audio thread, disconnected and
// streaming to a rack simulator on loopback, beside a bare block copy through
// a juce::AudioBuffer and a lock-free ring timed in the same blocks; the
// audio thread's allocations in steady streaming; and the cost of building
// and destroying one processor.
#include "AllocationCounter.h"
#include "MessagePump.h"
#include "BenchEnvironment.h"
#include "BlockCostStats.h"
#include "MainProcessor.h"
#include "PacedBlockDriver.h"
#include "ProcessStats.h"
#include "RackSimulator.h"
#include "SoakSignal.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using rkw::bench::AllocationCounter;
using rkw::bench::BenchEnvironment;
using rkw::bench::BlockCostStats;
using rkw::bench::ProcessStats;

constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

struct Options
{
    double seconds = 10.0;       // measured per block size and link state
    int constructions = 10;
    int delaySize = 2;           // 340 ms
    int format = 2;              // lossless 48 kHz 24 bit
    std::vector<int> blockSizes { 64, 512 };
};

void usage()
{
    std::printf ("usage: rackweave-bench-process [--seconds S] [--constructions N] [--delay-size D] [--format F] "
                 "[--blocks 64,512]\n");
}

bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr)
            return false;
        if (a == "--seconds")
            o.seconds = std::atof (v);
        else if (a == "--constructions")
            o.constructions = std::max (1, std::atoi (v));
        else if (a == "--delay-size")
            o.delaySize = std::atoi (v);
        else if (a == "--format")
            o.format = std::atoi (v);
        else if (a == "--blocks")
        {
            o.blockSizes.clear();
            for (const auto& t : juce::StringArray::fromTokens (v, ",", ""))
                if (t.getIntValue() > 0)
                    o.blockSizes.push_back (t.getIntValue());
        }
        else
            return false;
        ++i;
    }
    return o.seconds > 0.0 && ! o.blockSizes.empty();
}

rkw::SessionOptions sessionOptions()
{
    rkw::SessionOptions o;
    o.rackReleaseWaitMs = 10;
    return o;
}

double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// --- construction --------------------------------------------------------------
void benchConstruction (const Options& options)
{
    std::vector<double> construct, destroy, heap, rss, threads, preparedHeap, preparedRss;
    int threadsAfter = 0, threadsBefore = 0;
    for (int i = 0; i < options.constructions; ++i)
    {
        rkw::test::pumpFor (20);
        threadsBefore = ProcessStats::threadCount();
        const auto live0 = AllocationCounter::liveBytes();
        const auto rss0 = ProcessStats::residentBytes();
        const auto t0 = Clock::now();
        auto processor = std::make_unique<MainProcessor> (sessionOptions());
        const auto t1 = Clock::now();
        heap.push_back (double (AllocationCounter::liveBytes() - live0));
        rss.push_back (double (ProcessStats::residentBytes() - rss0));
        threads.push_back (double (ProcessStats::threadCount() - threadsBefore));
        // Prepared for playing: the link's channels and the delay line exist.
        processor->setRateAndBufferSizeDetails (sampleRate, 512);
        processor->prepareToPlay (sampleRate, 512);
        preparedHeap.push_back (double (AllocationCounter::liveBytes() - live0));
        preparedRss.push_back (double (ProcessStats::residentBytes() - rss0));
        rkw::test::pumpFor (20);
        const auto t2 = Clock::now();
        processor.reset();
        const auto t3 = Clock::now();
        construct.push_back (std::chrono::duration<double, std::milli> (t1 - t0).count());
        destroy.push_back (std::chrono::duration<double, std::milli> (t3 - t2).count());
        threadsAfter = ProcessStats::threadCount();
    }

    std::printf ("\nMainProcessor, median of %d: construction %.2f ms, destruction %.2f ms (goal: construction under 50 ms: %s)\n",
                 options.constructions, medianOf (construct), medianOf (destroy), medianOf (construct) < 50.0 ? "met" : "NOT met");
    if (AllocationCounter::isActive())
        std::printf ("  memory: %.1f KiB on the heap through operator new, resident set +%.1f KiB; prepared at 48000 Hz / 512: "
                     "%.1f KiB heap, resident set +%.1f KiB\n",
                     medianOf (heap) / 1024.0, medianOf (rss) / 1024.0, medianOf (preparedHeap) / 1024.0,
                     medianOf (preparedRss) / 1024.0);
    else
        std::printf ("  memory: resident set +%.1f KiB, prepared +%.1f KiB (no allocation hook in this build)\n",
                     medianOf (rss) / 1024.0, medianOf (preparedRss) / 1024.0);
    std::printf ("  (heap: operator new only; libFLAC and libopus allocate through malloc and are not in it)\n");
    std::printf ("  threads: +%.0f while it lives (%d logical processors), %d before, %d after destruction\n",
                 medianOf (threads), juce::SystemStats::getNumCpus(), threadsBefore, threadsAfter);
}

// --- block cost ------------------------------------------------------------------
struct Phase
{
    BlockCostStats processor, baseline;
    std::int64_t blocks = 0, audibleBlocks = 0, underflowBlocks = 0;
    std::int64_t allocations = 0, allocatedBytes = 0;
    std::int64_t pageFaults = 0;   // taken inside processBlock
};

// A block copied through a juce::AudioBuffer and one lock-free ring per channel:
// the least a delaying plug-in does with a block.
class BaselineCopy
{
public:
    explicit BaselineCopy (int blockSize)
        : copy (numChannels, blockSize), out (numChannels, blockSize)
    {
        for (int c = 0; c < numChannels; ++c)
            rings.push_back (std::make_unique<boost::lockfree::spsc_queue<float>> (std::size_t (blockSize) * 4));
    }

    void run (const juce::AudioBuffer<float>& in, int n)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            copy.copyFrom (c, 0, in, c, 0, n);
            auto& ring = *rings[std::size_t (c)];
            ring.push (copy.getReadPointer (c), std::size_t (n));
            ring.pop (out.getWritePointer (c), std::size_t (n));
        }
    }

private:
    juce::AudioBuffer<float> copy, out;
    std::vector<std::unique_ptr<boost::lockfree::spsc_queue<float>>> rings;
};

void printPhase (int blockSize, const char* name, const Phase& p)
{
    const double budget = blockSize / sampleRate;
    std::printf ("%6d  %-13s %8.3f %% %8.3f %% %8.3f %%   | %8.3f %% %8.3f %%  %8lld\n", blockSize, name,
                 100.0 * p.processor.median() / budget, 100.0 * p.processor.percentile (99.9) / budget,
                 100.0 * p.processor.maximum() / budget, 100.0 * p.baseline.median() / budget,
                 100.0 * p.baseline.percentile (99.9) / budget, (long long) p.processor.count());
}

struct BlockResult
{
    int blockSize = 0;
    Phase disconnected, connected;
    bool streamed = false;
    int latency = 0;
    std::int64_t connectingAllocations = 0;   // from the connect to steady streaming
};

BlockResult benchBlocks (const Options& options, int blockSize)
{
    BlockResult r;
    r.blockSize = blockSize;
    const auto capacity = std::size_t (options.seconds * sampleRate / blockSize) + 64;
    for (auto* p : { &r.disconnected, &r.connected })
    {
        p->processor.reserve (capacity);
        p->baseline.reserve (capacity);
    }

    rkw::sim::RackSimulator simulator (rkw::sim::Scenario::fromFile (rkw::sim::Scenario::defaultPath()));
    const int port = simulator.start (0);

    auto processor = std::make_unique<MainProcessor> (sessionOptions());
    auto& session = processor->getSession();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    rkw::test::pumpFor (50);
    r.latency = session.getLatencySamples();

    juce::AudioBuffer<float> io (numChannels, blockSize), input (numChannels, blockSize);
    juce::MidiBuffer midi;
    BaselineCopy baseline (blockSize);
    const rkw::timeline::SoakSignal signal (sampleRate);
    std::atomic<Phase*> measuring { nullptr };

    rkw::bench::PacedBlockDriver driver;
    driver.start (blockSize, sampleRate, [&] (std::int64_t t, int n) {
        AllocationCounter::countThisThread (true);
        for (int c = 0; c < numChannels; ++c)
            for (int j = 0; j < n; ++j)
                input.setSample (c, j, signal.sample (t + j, c));
        for (int c = 0; c < numChannels; ++c)
            io.copyFrom (c, 0, input, c, 0, n);

        auto* phase = measuring.load();
        const auto b0 = Clock::now();
        if (phase != nullptr)
            baseline.run (input, n);
        const auto faults0 = ProcessStats::threadPageFaults();
        const auto b1 = Clock::now();
        processor->processBlock (io, midi);
        const auto b2 = Clock::now();
        const auto faults = ProcessStats::threadPageFaults() - faults0;
        if (phase == nullptr)
            return;
        phase->pageFaults += faults;
        phase->baseline.add (std::chrono::duration<double> (b1 - b0).count());
        phase->processor.add (std::chrono::duration<double> (b2 - b1).count());
        ++phase->blocks;
        phase->audibleBlocks += io.getMagnitude (0, n) > 0.0f ? 1 : 0;
        phase->underflowBlocks += session.getLocalUnderflow() ? 1 : 0;
    });

    auto measure = [&] (Phase& phase) {
        const auto before = AllocationCounter::countedAllocations();
        const auto beforeBytes = AllocationCounter::countedBytes();
        measuring = &phase;
        rkw::test::pumpFor (int (options.seconds * 1000.0));
        measuring = nullptr;
        // The block in flight may still be adding to the phase.
        rkw::test::pumpFor (int (3000.0 * blockSize / sampleRate) + 5);
        phase.allocations = AllocationCounter::countedAllocations() - before;
        phase.allocatedBytes = AllocationCounter::countedBytes() - beforeBytes;
    };

    // Past the reset's grace period before measuring.
    rkw::test::pumpFor (1500);
    measure (r.disconnected);

    const auto connectAllocations = AllocationCounter::countedAllocations();
    if (session.connectToServer ("127.0.0.1", port, 3000)
        && rkw::test::pumpUntil ([&] { return session.getConnectionState() == 2; }, 5000)
        && rkw::test::pumpUntil (
            [&] {
                return session.getBufferState() == rkw::Session::CLIENT_PLAYING && simulator.audioStats().packetsSent > 0;
            },
            10000))
    {
        // Returned audio plays out from a little after GO; then the link is steady.
        rkw::test::pumpFor (1500 + int (session.getDelayMs()));
        r.connectingAllocations = AllocationCounter::countedAllocations() - connectAllocations;
        measure (r.connected);
        r.streamed = session.getConnectionState() == 2;
    }
    else
    {
        std::printf ("  %d samples: the connection did not reach streaming (state %d, buffer state %d)\n", blockSize,
                     session.getConnectionState(), session.getBufferState());
    }

    driver.stop();
    session.disconnectFromServer();
    rkw::test::pumpUntil ([&] { return session.getConnectionState() == 0; }, 3000);
    processor.reset();
    rkw::test::pumpFor (20);
    simulator.stop();
    return r;
}
}

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        usage();
        return 2;
    }

    BenchEnvironment environment;
    BenchEnvironment::writeUserSettings ({ { "delaySize", juce::String (options.delaySize) },
                                           { "format", juce::String (options.format) } });

    std::printf ("rackweave-bench-process: 48000 Hz stereo, delay setting %d, format %d, %.1f s per measurement, "
                 "blocks paced in real time\n", options.delaySize, options.format, options.seconds);

    std::vector<BlockResult> results;
    for (const int blockSize : options.blockSizes)
        results.push_back (benchBlocks (options, blockSize));

    std::printf ("\nCost of one block as a share of its real-time budget (baseline: the same block copied through a\n"
                 "juce::AudioBuffer and a lock-free ring, timed in the same blocks)\n");
    std::printf ("%6s  %-13s %10s %10s %10s   | %10s %10s  %8s\n", "block", "link", "median", "p99.9", "max", "base med",
                 "base p99.9", "blocks");
    for (const auto& r : results)
    {
        printPhase (r.blockSize, "disconnected", r.disconnected);
        if (r.streamed)
            printPhase (r.blockSize, "connected", r.connected);
    }

    std::printf ("\nSteady streaming (latency %d samples):\n", results.empty() ? 0 : results.front().latency);
    for (const auto& r : results)
    {
        if (! r.streamed)
            continue;
        const auto& c = r.connected;
        std::printf ("  %4d samples: %lld of %lld blocks carried returned audio, %lld local underflow blocks; audio-thread "
                     "allocations: %lld (%lld bytes)%s; page faults in processBlock: %lld (disconnected: %lld)\n",
                     r.blockSize, (long long) c.audibleBlocks, (long long) c.blocks, (long long) c.underflowBlocks,
                     (long long) c.allocations, (long long) c.allocatedBytes,
                     AllocationCounter::isActive() ? "" : " [no allocation hook in this build]", (long long) c.pageFaults,
                     (long long) r.disconnected.pageFaults);
        std::printf ("        (for comparison, while connecting and arming the link: %lld audio-thread allocations)\n",
                     (long long) r.connectingAllocations);
    }
    for (const auto& r : results)
        if (r.blockSize == 64 && r.streamed)
        {
            const double budget = 64.0 / sampleRate;
            const double med = 100.0 * r.connected.processor.median() / budget;
            const double p999 = 100.0 * r.connected.processor.percentile (99.9) / budget;
            std::printf ("  goals, connected 64 samples: median %.3f %% (under 2 %%: %s), p99.9 %.3f %% (under 10 %%: %s), "
                         "allocations %lld (zero: %s)\n",
                         med, med < 2.0 ? "met" : "NOT met", p999, p999 < 10.0 ? "met" : "NOT met",
                         (long long) r.connected.allocations, r.connected.allocations == 0 ? "met" : "NOT met");
        }

    benchConstruction (options);
    return 0;
}
