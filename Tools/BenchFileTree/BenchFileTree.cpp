// Merging a received file tree into the live one, for trees of 1,000 to
// 100,000 files, beside a plain copy of the same tree measured in the same
// run. Then the status goes through the file store manager as the session
// thread does (parsing, the merge, the busy tests) while a probe thread takes
// the manager lock every half millisecond, as the message thread's views do,
// and the longest it waited is printed beside the longest "wait" of the same
// probe on a lock nobody else takes, measured while the same status is
// parsed and merged without the manager: what the machine's scheduling
// alone costs the probe. Last, a status that replaces every name arrives at
// a running session's job queue while the SOURCE tab refreshes
// (StatusArrival): the longest gap of the session thread and the longest
// stall of the message thread, each beside its floor.
#include "CFSMgr.h"
#include "Envelope.h"
#include "StatusArrival.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// A status of n files in folders of 1,000; every file's size is `size`;
// with `changed`, one file in a hundred is gone and another is new; with
// `renamed`, every file has another name.
std::string statusXml (int n, int size, bool changed, bool renamed = false)
{
    std::string xml = "<tree>";
    const int perFolder = 1000;
    for (int folder = 0; folder * perFolder < n; ++folder)
    {
        xml += "<dir name=\"Session " + std::to_string (folder) + "\">";
        for (int i = folder * perFolder; i < std::min (n, (folder + 1) * perFolder); ++i)
        {
            const bool swapped = renamed || (changed && i % 100 == 7);
            xml += "<file name=\"" + std::string (swapped ? "new " : "take ") + std::to_string (i)
                 + ".wav\" size=\"" + std::to_string (size) + "\" sample_rate=\"48000\" bit_depth=\"24\""
                   " num_channels=\"2\" duration_ms=\"1000\" created_at=\"1\"/>";
        }
        xml += "</dir>";
    }
    return xml + "</tree>";
}

juce::ValueTree parse (const std::string& xml)
{
    return juce::ValueTree::fromXml (xml);
}

// The median of a few runs of work.
template <typename Work>
double medianMs (int repetitions, Work&& work)
{
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r)
        times.push_back (work());
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs work while a probe thread takes lock every half millisecond; the
// longest the probe waited for it.
template <typename Work>
double longestWaitDuring (const juce::CriticalSection& lock, Work&& work)
{
    std::atomic<bool> done { false };
    double longest = 0.0;
    std::thread probe ([&] {
        while (! done.load())
        {
            const auto start = Clock::now();
            {
                const juce::ScopedLock l (lock);
            }
            longest = std::max (longest, msSince (start));
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    work();
    done = true;
    probe.join();
    return longest;
}

rkw::EnvelopePtr statusMessage (const std::string& xml)
{
    auto e = rkw::makeEnvelope (ClientAudio::msg_base::AUDIO_FILE_STATUS);
    e->mutable_audio_file_status()->set_status (xml);
    return e;
}

// Hands the status in and waits until the manager has merged it.
void handled (rkw::CFSMgr& manager, const rkw::EnvelopePtr& status)
{
    manager.handleMessage (status);
    while (manager.isMergingStatus())
        std::this_thread::yield();
}
}

int main (int argc, char** argv)
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--short") == 0)
            quick = true;
        else
        {
            std::printf ("usage: rackweave-bench-filetree [--short]\n"
                         "  --short  one repetition of 1,000 and 10,000 files: checks that every row runs\n");
            return std::strcmp (argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    const std::vector<int> sizes = quick ? std::vector<int> { 1000, 10000 } : std::vector<int> { 1000, 10000, 100000 };
    const int repetitions = quick ? 1 : 5;

    std::printf ("file tree merge: a second status (every size changed, 1%% of the files replaced) into the live tree\n");
    std::printf ("%8s  %12s  %12s  %8s  %12s  %18s  %12s\n", "files", "copy ms", "merge ms", "ratio", "status ms",
                 "longest lock wait", "probe floor");
    for (const int n : sizes)
    {
        const auto first = parse (statusXml (n, 1, false));
        const auto second = parse (statusXml (n, 2, true));

        const double copyMs = medianMs (repetitions, [&] {
            const auto start = Clock::now();
            auto copy = second.createCopy();
            return msSince (start);
        });
        const double mergeMs = medianMs (repetitions, [&] {
            auto live = first.createCopy();
            const auto start = Clock::now();
            rkw::CFSMgr::mergeTree (live, second);
            return msSince (start);
        });

        // The whole status through the manager, with the lock probed, and
        // the probe's floor: the same parse and merge on a private tree.
        const auto firstText = statusXml (n, 1, false);
        const auto secondText = statusXml (n, 2, true);
        double statusMs = 0.0, longestWaitMs = 0.0, floorMs = 0.0;
        for (int r = 0; r < repetitions; ++r)
        {
            rkw::CFSMgr manager (nullptr, nullptr);
            handled (manager, statusMessage (firstText));
            longestWaitMs = std::max (longestWaitMs, longestWaitDuring (manager.getLock(), [&] {
                const auto start = Clock::now();
                handled (manager, statusMessage (secondText));
                statusMs += msSince (start) / repetitions;
            }));

            auto live = parse (firstText);
            const juce::CriticalSection nobodysLock;
            floorMs = std::max (floorMs, longestWaitDuring (nobodysLock, [&] {
                rkw::CFSMgr::mergeTree (live, parse (secondText));
            }));
        }
        std::printf ("%8d  %12.2f  %12.2f  %8.2f  %12.2f  %15.2f ms  %9.2f ms\n", n, copyMs, mergeMs,
                     mergeMs / std::max (copyMs, 1e-6), statusMs, longestWaitMs, floorMs);
    }
    std::printf ("copy: createCopy of the received tree; merge: CFSMgr::mergeTree in one go;\n"
                 "status: AUDIO_FILE_STATUS handed to the manager until it is merged (parse, merge, the changes\n"
                 "made in slices, on the manager's status thread);\n"
                 "longest lock wait: of a thread taking the manager lock meanwhile, over all repetitions;\n"
                 "probe floor: the same thread's longest on an uncontended lock while the status is parsed\n"
                 "and merged without the manager (the machine's scheduling, not the manager)\n");
    
    // The two threads while a status that replaces every name arrives.
    const juce::ScopedJuceInitialiser_GUI gui;
    const int threadFiles = quick ? 10000 : 100000;
    const int threadRepetitions = quick ? 1 : 3;
    const auto figures = StatusArrival::measure (statusXml (threadFiles, 1, false), statusXml (threadFiles, 2, false, true),
                                                 threadRepetitions);
    std::printf ("\nthe threads while a status of %d files arrives that replaces every name (worst of %d)\n", threadFiles,
                 threadRepetitions);
    std::printf ("%26s  %12s  %12s\n", "", "longest", "floor");
    std::printf ("%26s  %9.2f ms  %9.2f ms\n", "session thread's gap", figures.sessionGapMs, figures.sessionFloorMs);
    std::printf ("%26s  %9.2f ms  %9.2f ms\n", "message thread's stall", figures.messageStallMs, figures.messageFloorMs);
    std::printf ("%26s  %9.2f ms\n", "  (refreshing, no status)", figures.messageIdleMs);
    std::printf ("session thread's gap: the longest a job posted to the session's queue every 0.5 ms waited while\n"
                 "the status was handled (a pause or a ping would have waited as long); its floor: the same with\n"
                 "the session thread idle while another thread parses and merges the same status;\n"
                 "message thread's stall: how late a 5 ms timer came at most while the SOURCE tab's refresh ran\n"
                 "every 250 ms (tree view, storage total) and the status arrived; its floor: the timer alone.\n");
    return 0;
}
