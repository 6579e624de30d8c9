// Cost of MainProcessor::processBlock on the audio thread, disconnected and
// streaming to a rack simulator on loopback, beside a bare block copy through
// a juce::AudioBuffer and a lock-free ring timed in the same blocks, on an
// idle machine and again with every core kept busy; the audio thread's
// allocations (malloc and operator new) and lock waits in steady streaming
// and across transport starts, stops and resets; and the cost of building
// and destroying one processor, with how long its deletion on a host's
// thread holds the message thread. Exits 1 when a counted goal (the audio
// thread's allocations, frees and lock waits) is missed; the timing goals are
// printed, not failed on.
#include "AllocationCounter.h"
#include "CountedGoals.h"
#include "LockWaitCounter.h"
#include "MessagePump.h"
#include "BenchEnvironment.h"
#include "BlockCostStats.h"
#include "MainProcessor.h"
#include "PacedBlockDriver.h"
#include "ProcessStats.h"
#include "RackSimulator.h"
#include "SoakSignal.h"
#include "StateTimings.h"
#include "TeardownParking.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using rkw::bench::AllocationCounter;
using rkw::bench::BenchEnvironment;
using rkw::bench::BlockCostStats;
using rkw::bench::CountedGoals;
using rkw::bench::LockWaitCounter;
using rkw::bench::ProcessStats;

constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

struct Options
{
    double seconds = 10.0;       // measured per block size and link state
    int constructions = 10;
    int stateRepetitions = 20;
    int delaySize = 2;           // 340 ms
    int format = 2;              // lossless 48 kHz 24 bit
    // A quiet run is made for each entry, in this order. The loaded run and the timing goals apply
    // to 64 alone, so a list without 64 has neither.
    std::vector<int> blockSizes { 64, 512 };
    int startStops = 100;
    int resets = 20;
    bool loadedRun = true;
    int audioPriority = 80;   // SCHED_FIFO priority of the audio thread; 0: normal scheduling
};

void usage()
{
    std::printf ("usage: rackweave-bench-process [--short] [--seconds S] [--constructions N] [--delay-size D] [--format F] "
                 "[--blocks 64,512] [--start-stops N] [--resets N] [--loaded yes|no] [--audio-priority P] "
                 "[--state-repetitions N]\n"
                 "  --short  1 s per measurement and 3 constructions (options after it still apply): checks that\n"
                 "           every measurement runs; its figures are rough\n");
}

// Reads the arguments left to right, so a later option overrides an earlier one: "--short
// --seconds 5" measures for 5 s with 3 constructions. Returns false for an unknown name, a missing
// value or settings that leave nothing to measure; main then prints the usage and exits with 2.
bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--short")
        {
            o.seconds = 1.0;
            o.constructions = 3;
            continue;
        }
        // Every option but --short takes a value, so a name at the end of the line is refused
        // before it is even looked up.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr)
            return false;
        if (a == "--seconds")
            o.seconds = std::atof (v);
        else if (a == "--state-repetitions")
            o.stateRepetitions = std::max (1, std::atoi (v));
        else if (a == "--constructions")
            o.constructions = std::max (1, std::atoi (v));
        else if (a == "--delay-size")
            o.delaySize = std::atoi (v);
        else if (a == "--format")
            o.format = std::atoi (v);
        else if (a == "--start-stops")
            o.startStops = std::max (0, std::atoi (v));
        else if (a == "--resets")
            o.resets = std::max (0, std::atoi (v));
        else if (a == "--audio-priority")
            o.audioPriority = std::max (0, std::atoi (v));
        else if (a == "--loaded")
            o.loadedRun = std::string (v) != "no";
        else if (a == "--blocks")
        {
            // The list replaces the default sizes instead of adding to them. Entries that do not
            // read as a positive number are dropped: "64,x,512" leaves 64 and 512, and "x" leaves
            // an empty list, which the final check refuses.
            o.blockSizes.clear();
            for (const auto& t : juce::StringArray::fromTokens (v, ",", ""))
                if (t.getIntValue() > 0)
                    o.blockSizes.push_back (t.getIntValue());
        }
        else
            return false;
        // Steps over the value just used; the loop's own increment then moves on to the next name.
        ++i;
    }
    // atof gives 0 for text that is not a number, so "--seconds abc" is refused here as well.
    return o.seconds > 0.0 && ! o.blockSizes.empty();
}

rkw::SessionOptions sessionOptions()
{
    // Shared by the processors of the construction and the block measurements, so both sets of
    // figures come from sessions with the same options.
    rkw::SessionOptions o;
    o.rackReleaseWaitMs = 10;
    return o;
}

double medianOf (std::vector<double> v)
{
    // Sorts its own copy, so the caller's readings keep their order. With an even count the upper
    // of the two middle values is taken: 1, 2, 3, 4 gives 3.
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// --- construction --------------------------------------------------------------
void benchConstruction (const Options& options)
{
    // One reading per pass goes into each list and the medians are printed, so a single slow pass,
    // such as a first one that also loads libraries, does not set the figure.
    std::vector<double> construct, destroy, heap, rss, threads, secondThreads, preparedHeap, preparedRss;
    int threadsAfter = 0, threadsBefore = 0;
    for (int i = 0; i < options.constructions; ++i)
    {
        // Lets messages left from the previous pass run out before the starting values are read,
        // so that their memory and threads are not charged to this pass.
        rkw::test::pumpFor (20);
        threadsBefore = ProcessStats::threadCount();
        const auto live0 = AllocationCounter::liveBytes();
        const auto rss0 = ProcessStats::residentBytes();
        const auto t0 = Clock::now();
        auto processor = std::make_unique<MainProcessor> (sessionOptions());
        const auto t1 = Clock::now();
        // The live count covers the whole process, so what the processor's own threads have
        // allocated by now is included. The clock was stopped before this, which keeps the
        // bookkeeping out of the construction time.
        heap.push_back (double (AllocationCounter::liveBytes() - live0));
        rss.push_back (double (ProcessStats::residentBytes() - rss0));
        threads.push_back (double (ProcessStats::threadCount() - threadsBefore));
        // Prepared for playing: the link's channels and the delay line exist.
        processor->setRateAndBufferSizeDetails (sampleRate, 512);
        processor->prepareToPlay (sampleRate, 512);
        // Still measured from live0, so the prepared figures contain the cost of construction and
        // are not an addition to it.
        preparedHeap.push_back (double (AllocationCounter::liveBytes() - live0));
        preparedRss.push_back (double (ProcessStats::residentBytes() - rss0));
        {
            // A host with several instances: what one more beside it costs.
            const int beside = ProcessStats::threadCount();
            // Lives only to the end of this scope. Its destruction is over before t2 is taken and
            // does not count towards the first one's destruction time.
            MainProcessor second (sessionOptions());
            secondThreads.push_back (double (ProcessStats::threadCount() - beside));
        }
        rkw::test::pumpFor (20);
        const auto t2 = Clock::now();
        processor.reset();
        const auto t3 = Clock::now();
        construct.push_back (std::chrono::duration<double, std::milli> (t1 - t0).count());
        destroy.push_back (std::chrono::duration<double, std::milli> (t3 - t2).count());
        // Overwritten in each pass, like threadsBefore: the two counts printed at the end belong
        // to the last pass, while the per-instance figures are medians.
        threadsAfter = ProcessStats::threadCount();
    }

    std::printf ("\nMainProcessor, median of %d: construction %.2f ms, destruction %.2f ms (goal: construction under 50 ms: %s)\n",
                 options.constructions, medianOf (construct), medianOf (destroy), medianOf (construct) < 50.0 ? "met" : "NOT met");
    if (AllocationCounter::isActive())
        std::printf ("  memory: %.1f KiB on the heap, resident set +%.1f KiB; prepared at 48000 Hz / 512: "
                     "%.1f KiB heap, resident set +%.1f KiB\n",
                     medianOf (heap) / 1024.0, medianOf (rss) / 1024.0, medianOf (preparedHeap) / 1024.0,
                     medianOf (preparedRss) / 1024.0);
    else
        std::printf ("  memory: resident set +%.1f KiB, prepared +%.1f KiB (no allocation hook in this build)\n",
                     medianOf (rss) / 1024.0, medianOf (preparedRss) / 1024.0);
    std::printf ("  (heap: malloc and operator new, libFLAC's and libopus' allocations included)\n");
    std::printf ("  threads per instance: +%.0f while it lives, +%.0f for a second one beside it (%d logical "
                 "processors); %d before, %d after destruction\n",
                 medianOf (threads), medianOf (secondThreads), juce::SystemStats::getNumCpus(), threadsBefore,
                 threadsAfter);
}

// --- block cost ------------------------------------------------------------------
struct Phase
{
    // Each measured block adds one reading in seconds to both, so the two distributions cover the
    // same blocks under the same conditions.
    BlockCostStats processor, baseline;
    std::int64_t blocks = 0, audibleBlocks = 0, underflowBlocks = 0;
    // Filled in by measure once the phase is over, from process-wide totals; the block counts and
    // page faults are added up by the audio thread as it goes.
    std::int64_t allocations = 0, allocatedBytes = 0, frees = 0;
    std::int64_t locks = 0, lockWaits = 0;   // taken by the audio thread, and of those found held
    std::int64_t pageFaults = 0;   // taken inside processBlock
};

// A block copied through a juce::AudioBuffer and one lock-free ring per channel:
// the least a delaying plug-in does with a block.
class BaselineCopy
{
public:
    // n in run must not exceed this block size, which is the length of both buffers. The rings
    // hold four blocks, and as each run takes out what it put in, they are empty between runs and
    // a push always fits.
    explicit BaselineCopy (int blockSize)
        : copy (numChannels, blockSize), out (numChannels, blockSize)
    {
        // A ring can be neither copied nor moved, so the vector holds pointers to them.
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

// The host's transport, moved by the measuring thread.
class BenchPlayHead : public juce::AudioPlayHead
{
public:
    // Called from inside processBlock while the measuring thread may be changing the playing flag,
    // hence the atomics. The position is set by the block callback itself, just before the call.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (position.load());
        return info;
    }

    std::atomic<bool> playing { false };
    std::atomic<std::int64_t> position { 0 };
};

// What a busy DAW's other work looks like to the session's threads: one
// spinning thread per core at normal priority.
class BusyThreads
{
public:
    explicit BusyThreads (int count)
    {
        // The threads use running and sink, which are declared before the vector and so are
        // initialised by the time the first thread starts.
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this] {
                double x = 1.0;
                // The flag is looked at once per 4096 steps, so nearly all the time goes into
                // arithmetic and the thread never sleeps or blocks.
                while (running.load (std::memory_order_relaxed))
                    for (int k = 0; k < 4096; ++k)
                        x = x * 1.0000001 + 1.0e-9;
                // Storing the result makes the arithmetic observable; without it the compiler
                // could drop the work and leave a loop that only polls the flag.
                sink.store (x);
            });
    }

    ~BusyThreads()
    {
        // Has to come before the joins, as the threads run until they see it.
        running = false;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> running { true };
    std::atomic<double> sink { 0.0 };
    std::vector<std::thread> threads;
};

void printPhase (int blockSize, const char* name, const Phase& p)
{
    // The time one block lasts, in seconds: 64 samples at 48000 Hz are 1.333 ms, so a block that
    // took 0.0133 ms is printed as 1 %.
    const double budget = blockSize / sampleRate;
    std::printf ("%6d  %-13s %8.3f %% %8.3f %% %8.3f %%   | %8.3f %% %8.3f %%  %8lld\n", blockSize, name,
                 100.0 * p.processor.median() / budget, 100.0 * p.processor.percentile (99.9) / budget,
                 100.0 * p.processor.maximum() / budget, 100.0 * p.baseline.median() / budget,
                 100.0 * p.baseline.percentile (99.9) / budget, (long long) p.processor.count());
}

struct BlockResult
{
    int blockSize = 0;
    bool loaded = false;
    bool realtime = false;   // the audio thread ran at SCHED_FIFO
    Phase disconnected, connected, transitions;
    // Stays false when the link never reached playing or was no longer up after the steady phase.
    // Readers check it before they use the connected and transition figures.
    bool streamed = false;
    int latency = 0;
    int startStops = 0, resets = 0;
    std::int64_t connectingAllocations = 0;   // from the connect to steady streaming
    std::int64_t audioLockMisses = 0, deferredAppends = 0, droppedTransitions = 0;
};

// One complete run at one block size: simulator, processor and paced audio thread are set up, then
// the disconnected, steady and transition phases are measured while the same block callback keeps
// running, and all is taken down in order. This thread pumps messages throughout, and the callback
// does the timing.
BlockResult benchBlocks (const Options& options, int blockSize, bool loaded)
{
    BlockResult r;
    r.blockSize = blockSize;
    r.loaded = loaded;
    // Enough for the measured time and 30 s more: 10 s at 64 samples gives 40 * 48000 / 64 + 64 =
    // 30064 readings. Room is asked for up front because the readings are added on the counting
    // thread, where a growing store would show as an allocation of the audio thread.
    const auto capacity = std::size_t ((options.seconds + 30.0) * sampleRate / blockSize) + 64;
    for (auto* p : { &r.disconnected, &r.connected, &r.transitions })
    {
        p->processor.reserve (capacity);
        p->baseline.reserve (capacity);
    }

    rkw::sim::RackSimulator simulator (rkw::sim::Scenario::fromFile (rkw::sim::Scenario::defaultPath()));
    const int port = simulator.start (0);

    auto processor = std::make_unique<MainProcessor> (sessionOptions());
    auto& session = processor->getSession();
    BenchPlayHead playHead;
    // The processor keeps a pointer to this local object, so the processor is destroyed explicitly
    // further down, while the play head still exists.
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    rkw::test::pumpFor (50);
    r.latency = session.getLatencySamples();

    juce::AudioBuffer<float> io (numChannels, blockSize), input (numChannels, blockSize);
    juce::MidiBuffer midi;
    BaselineCopy baseline (blockSize);
    const rkw::timeline::SoakSignal signal (sampleRate);
    // Names the phase that blocks are recorded into. While it is null the blocks still run and
    // keep the link fed, but nothing is recorded.
    std::atomic<Phase*> measuring { nullptr };

    std::unique_ptr<BusyThreads> busy;
    if (loaded)
        busy = std::make_unique<BusyThreads> (juce::SystemStats::getNumCpus());

    rkw::bench::PacedBlockDriver driver;
    driver.start (blockSize, sampleRate, [&] (std::int64_t t, int n) {
        // The switch belongs to the calling thread, so it has to be set from inside the callback;
        // setting it again in each block changes nothing. From the first block on, everything this
        // thread does is counted, the signal, the baseline copy and the bookkeeping below
        // included, so none of these may allocate or lock.
        AllocationCounter::countThisThread (true);
        LockWaitCounter::countThisThread (true);
        playHead.position = t;
        // The signal is computed before any clock is read, so its cost is in neither figure. It
        // follows the running sample position t and is continuous across blocks.
        for (int c = 0; c < numChannels; ++c)
            for (int j = 0; j < n; ++j)
                input.setSample (c, j, signal.sample (t + j, c));
        // processBlock works in place and leaves its output in io, so the input is copied in
        // afresh for each block.
        for (int c = 0; c < numChannels; ++c)
            io.copyFrom (c, 0, input, c, 0, n);

        // Read once, so that a block belongs to one phase from start to end even if the measuring
        // thread switches phases meanwhile.
        auto* phase = measuring.load();
        const auto b0 = Clock::now();
        if (phase != nullptr)
            baseline.run (input, n);
        // Read before b1, and again only after b2, so that neither query is part of the
        // processor's time.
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
        // The peak over both channels: one sample other than zero anywhere in the block makes it
        // audible, however quiet it is.
        phase->audibleBlocks += io.getMagnitude (0, n) > 0.0f ? 1 : 0;
        phase->underflowBlocks += session.getLocalUnderflow() ? 1 : 0;
    }, options.audioPriority);

    // Runs one phase: notes the totals, opens the phase to the audio thread, lets during() pass
    // the time or work the transport, closes it and stores the differences. The totals only grow
    // across phases, so each phase needs its own starting values. Blocks just before the opening
    // and after the closing are inside the counted span too, which can only add to the counts.
    auto measure = [&] (Phase& phase, const std::function<void()>& during) {
        const auto before = AllocationCounter::countedAllocations();
        const auto beforeBytes = AllocationCounter::countedBytes();
        const auto beforeFrees = AllocationCounter::countedFrees();
        const auto locks0 = LockWaitCounter::locks();
        const auto waits0 = LockWaitCounter::waits();
        measuring = &phase;
        during();
        // The callback may already have loaded the pointer, so this alone does not end its use of
        // the phase.
        measuring = nullptr;
        // The block in flight may still be adding to the phase.
        rkw::test::pumpFor (int (3000.0 * blockSize / sampleRate) + 5);
        phase.allocations = AllocationCounter::countedAllocations() - before;
        phase.allocatedBytes = AllocationCounter::countedBytes() - beforeBytes;
        phase.frees = AllocationCounter::countedFrees() - beforeFrees;
        phase.locks = LockWaitCounter::locks() - locks0;
        phase.lockWaits = LockWaitCounter::waits() - waits0;
    };
    auto steady = [&] { rkw::test::pumpFor (int (options.seconds * 1000.0)); };

    // Past the reset's grace period before measuring.
    rkw::test::pumpFor (1500);
    measure (r.disconnected, steady);
    // Asked after a whole phase of blocks, when the audio thread has long been running.
    r.realtime = driver.isRealtime();

    const auto connectAllocations = AllocationCounter::countedAllocations();
    // The three conditions are tried in order and the first to fail ends the attempt: the connect
    // call, then connection state 2 within 5 s, then a playing buffer with at least one packet
    // sent back by the simulator within 10 s. The message loop runs during the two waits.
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
        // Taken after the settling time, so allocations made while the link is armed are reported
        // on their own and not charged to steady streaming.
        r.connectingAllocations = AllocationCounter::countedAllocations() - connectAllocations;
        measure (r.connected, steady);
        // Checked after the measurement: a link that dropped during the steady phase has figures
        // that mix two states, and the run then fails its goal.
        r.streamed = session.getConnectionState() == 2;

        // Transport starts and stops, with resets between them, while the
        // blocks keep coming: each start and stop is a transition of the
        // link on the audio thread, each reset a new link handed to it.
        measure (r.transitions, [&] {
            // Whole milliseconds, at least 1. Each transport state is held for eight of these or
            // 12 ms, whichever is longer, so that several blocks see it: 12 ms or 9 blocks at 64
            // samples, 80 ms or about 7 blocks at 512.
            const int blockMs = std::max (1, int (1000.0 * blockSize / sampleRate));
            for (int i = 0; i < options.startStops; ++i)
            {
                playHead.playing = true;
                rkw::test::pumpFor (std::max (12, 8 * blockMs));
                playHead.playing = false;
                ++r.startStops;
                rkw::test::pumpFor (std::max (12, 8 * blockMs));
                // Spreads the resets evenly over the start/stops: 100 and 20 give one after each
                // fifth stop. With fewer start/stops than resets, one follows each stop and the
                // total stays below the number asked for. The inner max calls keep both divisors
                // from being zero, and the second condition holds the count at the limit, which
                // also covers a limit of 0.
                if ((i + 1) % std::max (1, options.startStops / std::max (1, options.resets)) == 0
                    && r.resets < options.resets)
                {
                    // Called here while the audio thread goes on calling processBlock; that
                    // overlap is what the phase measures.
                    processor->reset();
                    ++r.resets;
                }
            }
        });
    }
    else
    {
        std::printf ("  %d samples: the connection did not reach streaming (state %d, buffer state %d)\n", blockSize,
                     session.getConnectionState(), session.getBufferState());
    }

    // First of all, because the callback uses the processor, the session, the buffers and the
    // phase by reference. After this no block runs, and they can be read and taken down.
    driver.stop();
    // The session belongs to the processor, so its counters are copied out before the processor
    // goes.
    r.audioLockMisses = session.getAudioLockMisses();
    r.deferredAppends = session.getDeferredPlayoutAppends();
    r.droppedTransitions = std::int64_t (session.getDroppedTransitions());
    // Ends the load before the disconnect, so that the teardown does not compete with it for the
    // cores.
    busy.reset();
    session.disconnectFromServer();
    // Lets the disconnect complete in an orderly way before the processor is destroyed; after 3 s
    // the teardown goes on regardless.
    rkw::test::pumpUntil ([&] { return session.getConnectionState() == 0; }, 3000);
    processor.reset();
    rkw::test::pumpFor (20);
    // Stopped last, so that the session has its peer until it is gone.
    simulator.stop();
    return r;
}

const char* metOrNot (bool met)
{
    return met ? "met" : "NOT met";
}

// The goals of a connected 64-sample run; true when every timing goal is met.
bool printGoals (const BlockResult& r)
{
    // For 64 samples the budget is 1.333 ms, which puts the limits at about 27 microseconds for
    // the median, 133 for p99.9 and 667 for the slowest block.
    const double budget = r.blockSize / sampleRate;
    const auto& c = r.connected;
    const double med = 100.0 * c.processor.median() / budget;
    const double p999 = 100.0 * c.processor.percentile (99.9) / budget;
    const double base999 = 100.0 * c.baseline.percentile (99.9) / budget;
    const double worst = 100.0 * c.processor.maximum() / budget;
    const double worstTransition = 100.0 * r.transitions.processor.maximum() / budget;
    // baseMet compares with the copy timed in the same blocks, which had the same scheduling
    // noise: a baseline p99.9 of 1.5 % allows the processor 4.5 %, even though the fixed limit is
    // 10 %.
    const bool medianMet = med <= 2.0, p999Met = p999 <= 10.0, baseMet = p999 <= 3.0 * base999, maxMet = worst <= 50.0;
    // Like lockMet, only printed here and left out of the return value. The counted goals that
    // decide the exit code are entered by addCountedGoals.
    const bool allocMet = c.allocations == 0 && r.transitions.allocations == 0 && c.frees == 0 && r.transitions.frees == 0;
    const bool lockMet = c.lockWaits == 0 && r.transitions.lockWaits == 0;
    std::printf ("  goals, connected %d samples, %s run:\n", r.blockSize, r.loaded ? "loaded" : "idle");
    std::printf ("    median %.3f %% (at most 2 %%: %s)\n", med, metOrNot (medianMet));
    std::printf ("    p99.9 %.3f %% (at most 10 %%: %s; at most 3 x the baseline's %.3f %% = %.3f %%: %s)\n", p999,
                 metOrNot (p999Met), base999, 3.0 * base999, metOrNot (baseMet));
    std::printf ("    max %.3f %% (no block above 50 %%: %s)\n", worst, metOrNot (maxMet));
    std::printf ("    audio-thread allocations: %lld steady, %lld across %d start/stops and %d resets; frees: %lld steady, "
                 "%lld across them (zero: %s)\n",
                 (long long) c.allocations, (long long) r.transitions.allocations, r.startStops, r.resets,
                 (long long) c.frees, (long long) r.transitions.frees,
                 AllocationCounter::isActive() ? metOrNot (allocMet) : "not measured in this build");
    std::printf ("    audio-thread lock waits: %lld steady (of %lld locks), %lld across the transitions (of %lld locks) "
                 "(zero: %s)\n",
                 (long long) c.lockWaits, (long long) c.locks, (long long) r.transitions.lockWaits,
                 (long long) r.transitions.locks, LockWaitCounter::isActive() ? metOrNot (lockMet) : "not measured in this build");
    std::printf ("    (transitions: slowest block %.3f %%, %lld blocks; blocks that met the audio lock: %lld; play-out "
                 "appends put off: %lld; transition records dropped: %lld)\n",
                 worstTransition, (long long) r.transitions.blocks, (long long) r.audioLockMisses,
                 (long long) r.deferredAppends, (long long) r.droppedTransitions);
    return medianMet && p999Met && baseMet && maxMet;
}

// What the audio thread must never do, in every run, at every block size:
// allocate, free or wait for a lock, steady or across the transitions.
void addCountedGoals (const BlockResult& r, CountedGoals& goals)
{
    const auto run = std::to_string (r.blockSize) + " samples" + (r.loaded ? ", loaded" : "");
    // A phase that never ran has zero counts and would meet each zero goal, so a run that did not
    // stream is entered as one failed goal and its counts are not looked at.
    if (! r.streamed)
    {
        goals.expect ("the link streamed, " + run, false);
        return;
    }
    const std::pair<const char*, const Phase*> phases[] = {
        { "disconnected", &r.disconnected }, { "steady", &r.connected }, { "across the transitions", &r.transitions }
    };
    for (const auto& [name, phase] : phases)
    {
        const auto where = std::string (", ") + name + ", " + run;
        // Without the hook the counts are zero whatever the audio thread does, so no goal is
        // entered instead of one that is met for no reason.
        if (AllocationCounter::isActive())
        {
            goals.expectNone ("audio-thread allocations" + where, phase->allocations);
            goals.expectNone ("audio-thread frees" + where, phase->frees);
        }
        if (LockWaitCounter::isActive())
            goals.expectNone ("audio-thread lock waits" + where, phase->lockWaits);
    }
}
}

// Exits with 0 when the counted goals are met, 1 when one is missed and 2 for bad arguments. The
// hooks are checked first, then come the block runs, their tables and goals, and last the
// construction, teardown and state timings.
int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        usage();
        return 2;
    }

    // Comes before anything that creates a processor, and stays alive until main returns, so that
    // sessions find the private folders and a running message manager.
    BenchEnvironment environment;
    // Has to precede the first processor, whose session reads these values; written later, they
    // would leave the first run on other settings than the heading prints.
    BenchEnvironment::writeUserSettings ({ { "delaySize", juce::String (options.delaySize) },
                                           { "format", juce::String (options.format) } });

    CountedGoals goals;
    std::printf ("rackweave-bench-process: 48000 Hz stereo, delay setting %d, format %d, %.1f s per measurement, "
                 "blocks paced in real time\n", options.delaySize, options.format, options.seconds);

    {
        // The hooks see what they are meant to see: a malloc and a free from
        // C code and a std::mutex lock on a counting thread.
        std::mutex probe;
        const auto allocations0 = AllocationCounter::countedAllocations();
        const auto frees0 = AllocationCounter::countedFrees();
        const auto locks0 = LockWaitCounter::locks();
        AllocationCounter::countThisThread (true);
        LockWaitCounter::countThisThread (true);
        // The volatile pointer makes the compiler keep the pair; it may otherwise remove a malloc
        // whose block is only freed, and the check would then report a hook that works as failing.
        void* volatile block = std::malloc (16);
        probe.lock();
        probe.unlock();
        std::free (block);
        // Counting ends before the results are printed. The totals are shared by all counting
        // threads, so this thread's own later allocations would otherwise be charged to the audio
        // thread in the block runs.
        AllocationCounter::countThisThread (false);
        LockWaitCounter::countThisThread (false);
        const bool mallocCounted = AllocationCounter::countedAllocations() > allocations0;
        const bool freeCounted = AllocationCounter::countedFrees() > frees0;
        const bool lockCounted = LockWaitCounter::locks() > locks0;
        std::printf ("hooks: malloc counted %s, free counted %s, mutex locks counted %s\n", mallocCounted ? "yes" : "NO",
                     freeCounted ? "yes" : "NO", lockCounted ? "yes" : "NO");
        // A hook that counts nothing would meet every zero goal.
        if (AllocationCounter::isActive())
            goals.expect ("the allocation hook counts a malloc and a free", mallocCounted && freeCounted);
        if (LockWaitCounter::isActive())
            goals.expect ("the lock hook counts a mutex lock", lockCounted);
    }

    std::vector<BlockResult> results;
    for (const int blockSize : options.blockSizes)
        results.push_back (benchBlocks (options, blockSize, false));
    // Stays 0 when no loaded run is made. Otherwise it is the first field of /proc/loadavg, the
    // one-minute average, read before the busy threads start: "0.31 0.25 0.20" gives 0.31. It
    // shows how idle the machine was beforehand.
    double load1 = 0.0;
    if (options.loadedRun)
        for (const int blockSize : options.blockSizes)
            if (blockSize == 64)
            {
                juce::StringArray avg;
                avg.addTokens (juce::File ("/proc/loadavg").loadFileAsString(), " ", "");
                load1 = avg[0].getDoubleValue();
                results.push_back (benchBlocks (options, blockSize, true));
            }

    std::printf ("\nCost of one block as a share of its real-time budget (baseline: the same block copied through a\n"
                 "juce::AudioBuffer and a lock-free ring, timed in the same blocks); the audio thread asks for SCHED_FIFO\n"
                 "(priority %d, 0: normal scheduling); the loaded run adds %d busy threads at normal priority (load average before "
                 "it: %.2f)\n", options.audioPriority, juce::SystemStats::getNumCpus(), load1);
    std::printf ("%6s  %-13s %10s %10s %10s   | %10s %10s  %8s\n", "block", "link", "median", "p99.9", "max", "base med",
                 "base p99.9", "blocks");
    for (const auto& r : results)
    {
        // Builds a temporary string, which lives until the end of the printPhase call that uses
        // its c_str().
        const auto label = [&] (const char* what) { return std::string (what) + (r.loaded ? ", loaded" : ""); };
        printPhase (r.blockSize, label ("disconnected").c_str(), r.disconnected);
        // The disconnected row is printed for every run; the other two have readings worth showing
        // only when the link streamed.
        if (r.streamed)
        {
            printPhase (r.blockSize, label ("connected").c_str(), r.connected);
            printPhase (r.blockSize, label ("transport").c_str(), r.transitions);
        }
    }

    std::printf ("\nSteady streaming (latency %d samples):\n", results.empty() ? 0 : results.front().latency);
    for (const auto& r : results)
    {
        if (! r.streamed)
            continue;
        const auto& c = r.connected;
        std::printf ("  %4d samples%s%s: %lld of %lld blocks carried returned audio, %lld local underflow blocks; "
                     "audio-thread allocations: %lld (%lld bytes), frees: %lld%s; page faults in processBlock: %lld (disconnected: %lld)\n",
                     r.blockSize, r.loaded ? ", loaded" : "", r.realtime ? "" : " (audio thread not real-time)",
                     (long long) c.audibleBlocks, (long long) c.blocks, (long long) c.underflowBlocks,
                     (long long) c.allocations, (long long) c.allocatedBytes, (long long) c.frees,
                     AllocationCounter::isActive() ? "" : " [no allocation hook in this build]", (long long) c.pageFaults,
                     (long long) r.disconnected.pageFaults);
        std::printf ("        (for comparison, while connecting and arming the link: %lld audio-thread allocations)\n",
                     (long long) r.connectingAllocations);
    }
    bool timingMet = true;
    // printGoals stands on the left of the &&, so the goals of each run are printed even after an
    // earlier run has missed one.
    for (const auto& r : results)
        if (r.blockSize == 64 && r.streamed)
            timingMet = printGoals (r) && timingMet;
    std::printf ("  timing goals: %s (on a shared machine a figure, not a failure)\n", metOrNot (timingMet));
    // Covers every run, loaded and quiet, at each block size, unlike the timing goals above.
    for (const auto& r : results)
        addCountedGoals (r, goals);

    // Follows the block runs, whose processors are all destroyed by now, so the thread and memory
    // differences are those of the instances it builds itself.
    benchConstruction (options);
    rkw::bench::TeardownParking::run (options.constructions);
    rkw::bench::StateTimings::run (options.stateRepetitions);
    return goals.printSummary() ? 0 : 1;
}
