// A long real-time stream through the rack simulator's network emulation at
// the smallest delay setting: counts local and server underflows, reports the
// measured round trip and checks every output sample against the timeline
// (silence, or the input exactly latencySamples earlier through the rack).
// Exits 1 on any underflow, any sample off the timeline or a lost stream.
#include "BenchEnvironment.h"
#include "MessagePump.h"
#include "MainProcessor.h"
#include "PacedBlockDriver.h"
#include "RackSimulator.h"
#include "SoakSignal.h"
#include "TimelineChecker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using rkw::bench::BenchEnvironment;

struct Options
{
    double seconds = 600.0;
    int blockSize = 512;
    double sampleRate = 48000.0;
    int delaySize = 2;             // 340 ms, the smallest
    int format = 2;                // lossless 48 kHz 24 bit
    bool gainUnit = false;         // the simulator's gain unit at x2 instead of its pass-through unit
    double netDelayMs = 50.0;      // one way: 100 ms round trip
    double netJitterMs = 10.0;     // each way: +/- 20 ms on the round trip
    // 2^-23, about 1.2e-7: one step of a 24-bit sample when full scale is 1.0.
    double tolerance = 1.0 / 8388608.0;
    int lagOffset = 0;             // checks against a wrong lag, to see the check fail
    double progressSeconds = 10.0;
    bool reportOnly = false;       // prints the faults found but does not fail on them
};

// Equipment ids of the committed scenario.
constexpr int gainUnitId = 1;
constexpr int passThroughUnitId = 3;
// Fills the rack position that is meant to stay empty.
constexpr int noEquipment = 200;

void usage()
{
    std::printf ("usage: rackweave-soak [--short] [--seconds S] [--block N] [--rate HZ] [--delay-size D] [--format F]\n"
                 "                      [--unit passthrough|gain] [--net-delay MS] [--net-jitter MS]\n"
                 "                      [--tolerance X] [--lag-offset N] [--progress S]\n"
                 "  --short  5 s with a progress line every second (options after it still apply); prints the\n"
                 "           figures and the faults found but exits 0 unless the stream could not be set up\n");
}

// Reads the arguments from left to right, later ones overwriting earlier ones, and returns false
// for an unknown option, a missing value or a setting out of range. As --short sets its own
// length, "--short --seconds 20" runs 20 s while "--seconds 20 --short" runs 5 s.
bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--short")
        {
            o.seconds = 5.0;
            o.progressSeconds = 1.0;
            o.reportOnly = true;
            continue;
        }
        // Each option handled from here on takes a value, so one at the very end of the line is an
        // error.
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--seconds")
            o.seconds = std::atof (v.c_str());
        else if (a == "--block")
            o.blockSize = std::atoi (v.c_str());
        else if (a == "--rate")
            o.sampleRate = std::atof (v.c_str());
        else if (a == "--delay-size")
            o.delaySize = std::atoi (v.c_str());
        else if (a == "--format")
            o.format = std::atoi (v.c_str());
        else if (a == "--unit" && (v == "gain" || v == "passthrough"))
            o.gainUnit = v == "gain";
        else if (a == "--net-delay")
            o.netDelayMs = std::atof (v.c_str());
        else if (a == "--net-jitter")
            o.netJitterMs = std::atof (v.c_str());
        else if (a == "--tolerance")
            o.tolerance = std::atof (v.c_str());
        else if (a == "--lag-offset")
            o.lagOffset = std::atoi (v.c_str());
        else if (a == "--progress")
            o.progressSeconds = std::atof (v.c_str());
        else
            return false;
    }
    // atof and atoi turn text that is no number into 0, which this check refuses for the length,
    // block size and rate; the other numeric options keep the 0.
    return o.seconds > 0.0 && o.blockSize > 0 && o.blockSize <= 8192 && o.sampleRate >= 8000.0;
}

// What the audio thread publishes for the progress lines.
struct Live
{
    std::atomic<std::int64_t> localUnderflowBlocks { 0 };
    std::atomic<std::int64_t> serverFlagBlocks { 0 };
    std::atomic<std::int64_t> wrongSamples { 0 };
    std::atomic<std::int64_t> unexplainedSilence { 0 };
    std::atomic<std::int64_t> firstReturned { -1 };
    std::atomic<double> maxDeviation { 0.0 };
    std::atomic<std::int64_t> blocksNotConnected { 0 };
};

// Collects the round trips found in the session's log, in the order of its lines. 14 is the length
// of the searched text, so "measured rtd: 120" yields 120; a log without such a line gives an
// empty list.
std::vector<int> measuredRoundTrips (const juce::File& logFile)
{
    std::vector<int> rtds;
    juce::StringArray lines;
    logFile.readLines (lines);
    for (const auto& line : lines)
        if (const int at = line.indexOf ("measured rtd: "); at >= 0)
            rtds.push_back (line.substring (at + 14).getIntValue());
    return rtds;
}
}

// Sets up simulator, session and rack, streams from the driver's thread while this thread runs the
// message loop, then shuts everything down before judging the results. Returns 2 for bad
// arguments, 1 for a failed set-up or run, and 0 for a pass or a report-only run that could be set
// up.
int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        usage();
        return 2;
    }

    BenchEnvironment environment;
    const auto logFile = juce::File (environment.folder()).getChildFile ("soak-log.txt");
    // main() hands over the delay size, format and log path through these settings and in no other
    // way, so they are written before the processor is built.
    BenchEnvironment::writeUserSettings ({ { "delaySize", juce::String (options.delaySize) },
                                           { "format", juce::String (options.format) },
                                           { "logToFile", "yes" },
                                           { "logFileName", logFile.getFullPathName() } });

    auto scenario = rkw::sim::Scenario::fromFile (rkw::sim::Scenario::defaultPath());
    scenario.networkDelayMs = options.netDelayMs;
    scenario.networkJitterMs = options.netJitterMs;
    scenario.immediatePacing = false;
    rkw::sim::RackSimulator simulator (scenario);
    const int port = simulator.start (0);

    rkw::SessionOptions sessionOptions;
    sessionOptions.rackReleaseWaitMs = 10;
    auto processor = std::make_unique<MainProcessor> (sessionOptions);
    auto& session = processor->getSession();
    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);

    std::printf ("rackweave-soak: %.0f s at %.0f Hz stereo, %d-sample blocks in real time; delay %.0f ms (setting %d), "
                 "format %d; network %.0f ms +/- %.0f ms each way; simulator's %s unit\n",
                 options.seconds, options.sampleRate, options.blockSize, session.getDelayMs(), options.delaySize,
                 options.format, options.netDelayMs, options.netJitterMs, options.gainUnit ? "gain (x2)" : "pass-through");
    std::fflush (stdout);

    // For failures before the driver thread exists. session refers into the processor and dangles
    // after the reset, so callers return the result at once; their message is built before the
    // call and may still read the session.
    auto fail = [&] (const std::string& why) {
        std::printf ("FAILED: %s\n", why.c_str());
        session.disconnectFromServer();
        processor.reset();
        simulator.stop();
        return 1;
    };

    // Asking and being granted are two steps: the message loop runs for up to 5 s until the state
    // is 2, the value the later checks also take as connected.
    if (! session.connectToServer ("127.0.0.1", port, 3000)
        || ! rkw::test::pumpUntil ([&] { return session.getConnectionState() == 2; }, 5000))
        return fail ("the simulator did not grant the connection (state " + std::to_string (session.getConnectionState()) + ")");

    // The rack: one position with the chosen unit on both sides, set (and the
    // gain's control) before the first block arms the link.
    const int unit = options.gainUnit ? gainUnitId : passThroughUnitId;
    auto rack = processor->getParameterState().state.getChildWithName ("rack");
    // Whatever rack was there before is dropped, so that the chosen unit is the only one in it;
    // the nullptr arguments mean that no undo manager records the changes.
    rack.removeAllChildren (nullptr);
    rack.appendChild (session.createRackPosition (unit, unit), nullptr);
    rack.appendChild (session.createRackPosition (noEquipment, noEquipment), nullptr);
    session.sendConfiguration();
    // Doubling the amplitude is about 6.02 dB; the checker's gain of 2.0 below relies on the unit
    // being set to this.
    const float twiceDb = float (20.0 * std::log10 (2.0));
    if (options.gainUnit)
        session.sendControl (gainUnitId, 0, twiceDb);
    // Streaming waits, up to 3 s, until the simulator itself shows the new rack. The empty second
    // position must not appear as a row, and the control is compared exactly, so it has to arrive
    // as the same float.
    const bool configured = simulator.waitFor (
        [&] {
            const auto rows = simulator.rackRows();
            return rows.size() == 1 && rows[0].left == unit && rows[0].right == unit
                && (! options.gainUnit || simulator.unitControl (gainUnitId, 0) == twiceDb);
        },
        3000);
    if (! configured)
        return fail ("the simulator's rack did not take the configuration");

    const int latency = session.getLatencySamples();
    const float gain = options.gainUnit ? 2.0f : 1.0f;
    const rkw::timeline::SoakSignal signal (options.sampleRate);
    rkw::timeline::TimelineChecker::Settings checkSettings;
    // With a lag of 16320 samples, a returned sample at 20000 belongs to the input at 3680. Any
    // offset shifts that pairing and should make the check fail.
    checkSettings.lag = latency + options.lagOffset;
    checkSettings.gain = gain;
    checkSettings.tolerance = options.tolerance;
    checkSettings.sampleRate = int (options.sampleRate);
    // The checker keeps calling into signal by reference, so signal has to outlive it.
    rkw::timeline::TimelineChecker checker ([&signal] (std::int64_t t, int c) { return signal.sample (t, c); }, checkSettings);
    std::printf ("latencySamples %d (reported to the host: %d)%s\n", latency, processor->getLatencySamples(),
                 options.lagOffset != 0 ? (", checked against a lag off by " + std::to_string (options.lagOffset)).c_str() : "");

    juce::AudioBuffer<float> io (2, options.blockSize);
    juce::MidiBuffer midi;
    Live live;
    rkw::bench::PacedBlockDriver driver;
    // This function runs on the driver's thread and borrows main's locals by reference, so
    // driver.stop() must have returned before they are destroyed. The buffer holds blockSize
    // samples, which is the n the driver passes each time.
    driver.start (options.blockSize, options.sampleRate, [&] (std::int64_t t, int n) {
        for (int c = 0; c < 2; ++c)
        {
            // The processor works in place, so the input is written afresh for each block; t + j
            // is the absolute sample index, which keeps the signal continuous across blocks.
            auto* w = io.getWritePointer (c);
            for (int j = 0; j < n; ++j)
                w[j] = signal.sample (t + j, c);
        }
        processor->processBlock (io, midi);
        // Read once, right after the block, so that the count and the checker judge the block by
        // the same answer.
        const bool localUnderflow = session.getLocalUnderflow();
        live.localUnderflowBlocks += localUnderflow ? 1 : 0;
        live.serverFlagBlocks += session.getServerUnderflow() ? 1 : 0;
        live.blocksNotConnected += session.getConnectionState() != 2 ? 1 : 0;
        checker.checkBlock (io, t, n, localUnderflow);
        const auto& r = checker.report();
        // The checker belongs to this thread while the stream runs; the progress lines read these
        // atomic copies instead of its report.
        live.wrongSamples = r.wrongSamples;
        live.unexplainedSilence = r.silentUnexplained;
        live.firstReturned = r.firstReturned;
        live.maxDeviation = r.maxDeviation;
    });

    // 600 s at 48000 Hz are 28800000 samples. The loop ends on samples processed, not on wall
    // time, so a stream that falls behind still gets its full length.
    const auto total = std::int64_t (options.seconds * options.sampleRate);
    double nextProgress = options.progressSeconds;
    while (driver.samplesDone() < total)
    {
        // Keeps the message loop turning during the stream, in slices of 50 ms that also set how
        // often the end and the progress interval are looked at.
        rkw::test::pumpFor (50);
        const double elapsed = double (driver.samplesDone()) / options.sampleRate;
        if (options.progressSeconds > 0.0 && elapsed >= nextProgress)
        {
            // Stepping from the planned time, not from the elapsed one, keeps the lines near 10,
            // 20 and 30 s although each is noticed a little late.
            nextProgress += options.progressSeconds;
            const auto stats = simulator.audioStats();
            std::printf ("  %6.0f s: local underflows %lld, server underflows %d, off-timeline samples %lld, unexplained "
                         "silence %lld, max deviation %.3g, rtd %d ms\n",
                         elapsed, (long long) live.localUnderflowBlocks.load(), stats.underflows,
                         (long long) live.wrongSamples.load(), (long long) live.unexplainedSilence.load(),
                         live.maxDeviation.load(), session.getRtdDelayMs());
            std::fflush (stdout);
        }
    }
    // Joins the driver's thread; only after this may the main thread read the checker's report and
    // take the session down.
    driver.stop();

    const auto stats = simulator.audioStats();
    std::int64_t serverSilence = 0, serverDropped = 0;
    for (const auto& ch : stats.channels)
    {
        serverSilence += ch.silenceFilled;
        serverDropped += ch.dropped;
    }
    // These readings need the session and its link, so they are taken before the disconnect and
    // the reset below.
    const int rtdMean = session.getRtdDelayMs();
    const int connDelay = session.getConnDelayMs();
    const auto lateBlocks = driver.lateBlocks();
    // A session that dropped and came back would be in state 2 again, but the simulator would then
    // have accepted more than one connection.
    const bool stillConnected = session.getConnectionState() == 2 && simulator.acceptedConnections() == 1;

    session.disconnectFromServer();
    // Gives the disconnect up to 3 s to complete before the processor goes. The result is ignored,
    // as the verdict on the connection has been taken above.
    rkw::test::pumpUntil ([&] { return session.getConnectionState() == 0; }, 3000);
    processor.reset();   // flushes the log
    simulator.stop();

    const auto& r = checker.report();
    const auto rtds = measuredRoundTrips (logFile);
    std::string rtdText;
    for (const int v : rtds)
        rtdText += (rtdText.empty() ? "" : ", ") + std::to_string (v);

    // The block count follows from the planned length: 28800000 samples in blocks of 512 are
    // 56250.
    std::printf ("\nafter %.1f s streamed (%lld blocks, %lld started more than a block late):\n", double (total) / options.sampleRate,
                 (long long) (total / options.blockSize), (long long) lateBlocks);
    std::printf ("  local underflows: %lld blocks\n", (long long) live.localUnderflowBlocks.load());
    std::printf ("  server underflows: %d play-out ticks (%lld samples of silence, %lld dropped); server flag seen in %lld blocks\n",
                 stats.underflows, (long long) serverSilence, (long long) serverDropped, (long long) live.serverFlagBlocks.load());
    // The emulated delay is set for one way, hence the doubling: 50 ms prints as 100 ms.
    std::printf ("  round trip: measured %s ms at GO (emulated %.0f ms + one codec frame), session mean %d ms, ping %d ms\n",
                 rtdText.empty() ? "none" : rtdText.c_str(), 2.0 * options.netDelayMs, rtdMean, 2 * connDelay);
    // A negative firstReturned means that nothing came back; the time is then printed as 0.
    std::printf ("  timeline: first returned sample at %lld (%.3f s), %lld returned and %lld dry samples checked over 2 channels\n",
                 (long long) r.firstReturned, r.firstReturned >= 0 ? double (r.firstReturned) / options.sampleRate : 0.0,
                 (long long) r.returnedSamples, (long long) r.drySamples);
    std::printf ("  largest deviation from the timeline: %.3g (tolerance %.3g); off-timeline samples %lld; silence after the "
                 "return: %lld unexplained, %lld in underflow blocks\n",
                 r.maxDeviation, options.tolerance, (long long) r.wrongSamples, (long long) r.silentUnexplained,
                 (long long) r.silentInUnderflowBlocks);
    if (r.firstWrong >= 0)
        std::printf ("  first off-timeline sample: %lld on channel %d\n", (long long) r.firstWrong, r.firstWrongChannel);
    if (r.firstUnexplainedSilence >= 0)
        std::printf ("  first unexplained silence: sample %lld\n", (long long) r.firstUnexplainedSilence);
    for (const auto& d : r.diagnoses)
        std::printf ("  %s\n", d.c_str());

    std::vector<std::string> faults;
    // The first test covers the state at the end and reconnections, the second any block during
    // the stream that saw another state.
    if (! stillConnected || live.blocksNotConnected.load() > 0)
        faults.push_back ("the stream did not stay connected");
    if (live.localUnderflowBlocks.load() > 0)
        faults.push_back ("local underflows");
    if (stats.underflows > 0 || serverSilence > 0)
        faults.push_back ("server underflows");
    for (const auto& problem : checker.problems())
        faults.push_back (problem);
    if (faults.empty())
    {
        std::printf ("PASSED\n");
        return 0;
    }
    std::string all;
    for (const auto& f : faults)
        all += (all.empty() ? "" : ", ") + f;
    // Set-up failures have returned before this point, so a short run still exits 1 for those.
    if (options.reportOnly)
    {
        std::printf ("faults (reported, not failed on, in a short run): %s\n", all.c_str());
        return 0;
    }
    std::printf ("FAILED: %s\n", all.c_str());
    // The session's own account of the run, for what the figures cannot say.
    juce::StringArray lines;
    logFile.readLines (lines);
    // Counts back from the end: a log of 300 lines prints indices 180 to 299, one of 40 lines
    // prints whole.
    const int shown = std::min (lines.size(), 120);
    std::printf ("the session's last %d log lines:\n", shown);
    for (int i = lines.size() - shown; i < lines.size(); ++i)
        std::printf ("  %s\n", lines[i].toRawUTF8());
    return 1;
}
