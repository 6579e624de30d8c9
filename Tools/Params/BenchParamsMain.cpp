// What building the parameters costs a host that scans or instantiates the
// plug-in: the median time to construct one processor with all parameters,
// and the heap it keeps per instance. Printed beside a baseline measured in
// the same run: a processor whose store holds the same number of bare float
// parameters with short identifiers and no registry.

#include "BareProcessor.h"
#include "ParameterTable.h"
#include "PassThroughProcessor.h"

#include <juce_events/juce_events.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int instances = 8;


// A bare processor with the same number of plain float parameters.
class PlainFloatsProcessor : public rkw::PassThroughProcessor
{
public:
    PlainFloatsProcessor()
        : rkw::PassThroughProcessor ("baseline", stereoInOut()),
          store (*this, nullptr)
    {
        const auto count = static_cast<int> (rkw::ParameterTable::size());

        for (int i = 0; i < count; ++i)
            store.createAndAddParameter (
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                             "p" + juce::String (i), 0.0f, 1.0f, 0.5f));

        store.state = juce::ValueTree ("Rackweave");
    }

    juce::AudioProcessorValueTreeState store;
};

struct Figures
{
    double medianMs;
    double bytesPerInstance;
};

std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

Figures measure (const std::function<std::unique_ptr<juce::AudioProcessor>()>& make)
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> alive;
    std::vector<double> times;
    alive.reserve (instances);

    const auto heapBefore = heapInUse();

    for (int i = 0; i < instances; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        alive.push_back (make());
        const auto stop = std::chrono::steady_clock::now();
        times.push_back (std::chrono::duration<double, std::milli> (stop - start).count());
    }

    const auto heapAfter = heapInUse();
    std::sort (times.begin(), times.end());

    return { (times[instances / 2 - 1] + times[instances / 2]) / 2.0,
             (static_cast<double> (heapAfter) - static_cast<double> (heapBefore)) / instances };
}

void print (const char* label, const Figures& f)
{
    std::printf ("%-44s %10.3f ms %10.2f MB\n", label, f.medianMs, f.bytesPerInstance / (1024.0 * 1024.0));
}
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto makeRegistry = [] { return std::unique_ptr<juce::AudioProcessor> (new rkw::BareProcessor()); };
    const auto makeBaseline = [] { return std::unique_ptr<juce::AudioProcessor> (new PlainFloatsProcessor()); };

    // One round each to warm caches and the allocator, not reported.
    measure (makeBaseline);
    measure (makeRegistry);

    const auto baseline = measure (makeBaseline);
    const auto registry = measure (makeRegistry);

    std::printf ("%d instances, %zu parameters each; median construction time, heap per instance\n",
                 instances, rkw::ParameterTable::size());
    print ("baseline: plain float parameters in a store", baseline);
    print ("registry: all parameters with their lists", registry);
    std::printf ("goal: under 20 ms and under 5 MB per instance\n");
    return 0;
}
