/*
 * Times the processor's own state save and restore against the framework's bare conversion of the
 * same tree. A source processor with its parameters moved provides the saved bytes, and a target
 * processor takes them back. Both restore measurements use those bytes, so the first save has to
 * come before them. At the end the two processors are compared parameter by parameter, to show
 * whether the restore brought the values across.
 */
#include "StateTimings.h"

#include "MainProcessor.h"
#include "MessagePump.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace rkw::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr double goalMs = 5.0;

rkw::SessionOptions quietOptions()
{
    rkw::SessionOptions o;
    o.rackReleaseWaitMs = 10;
    return o;
}

// Times body alone, once per repetition, and returns the middle of the sorted times; for an even
// count that is the upper one, index 2 of 4. repetitions must be at least 1, which run() sees to,
// or there would be no element to return.
double medianMs (int repetitions, const std::function<void()>& body)
{
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i)
    {
        const auto t0 = Clock::now();
        body();
        ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t0).count());
    }
    std::sort (ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Every parameter away from its default, told to the host as an edit is.
void moveEveryParameter (MainProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        // Picks a target at least 0.3 from the default: 0.0 goes to 0.8 and 0.5 goes to 0.2.
        const float target = p->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        p->setValueNotifyingHost (target);
    }
}

void print (const char* what, double ours, double framework)
{
    std::printf ("  %-8s %8.2f ms   (framework alone: %8.2f ms)   goal under %.0f ms: %s\n", what, ours, framework, goalMs,
                 ours < goalMs ? "met" : "NOT met");
}
}

void StateTimings::run (int repetitions)
{
    repetitions = std::max (1, repetitions);
    auto source = std::make_unique<MainProcessor> (quietOptions());
    auto target = std::make_unique<MainProcessor> (quietOptions());
    moveEveryParameter (*source);
    rkw::test::pumpFor (20);

    juce::MemoryBlock saved;
    const double save = medianMs (repetitions, [&] {
        saved.reset();
        source->getStateInformation (saved);
    });
    // Restores alternate between the moved state and the defaults, so that
    // every restore changes every parameter, as loading a project does.
    juce::MemoryBlock defaults;
    // Taken while the target is still untouched, as the restores below overwrite its state.
    target->getStateInformation (defaults);
    bool moved = false;
    const double restore = medianMs (repetitions, [&] {
        moved = ! moved;
        const auto& state = moved ? saved : defaults;
        target->setStateInformation (state.getData(), int (state.getSize()));
    });
    // An even number of repetitions ends on the defaults (4 run saved, defaults, saved, defaults),
    // so the saved state is put back.
    if (! moved)
        target->setStateInformation (saved.getData(), int (saved.getSize()));

    // The framework's own path for the same tree: flush and copy, XML,
    // binary; and back, replacing the store's state as it stands.
    auto& store = source->getParameterState();
    juce::MemoryBlock bare;
    const double bareSave = medianMs (repetitions, [&] {
        bare.reset();
        if (auto xml = store.copyState().createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, bare);
    });
    auto& targetStore = target->getParameterState();
    const double bareRestore = medianMs (repetitions, [&] {
        moved = ! moved;
        const auto& state = moved ? saved : defaults;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize())))
            targetStore.replaceState (juce::ValueTree::fromXml (*xml));
    });
    // The bare restores can end on either state, so the saved one is loaded once more through the
    // processor before the comparison.
    target->setStateInformation (saved.getData(), int (saved.getSize()));

    int differing = 0;
    for (int i = 0; i < source->getParameters().size(); ++i)
        differing += std::abs (source->getParameters()[i]->getValue() - target->getParameters()[i]->getValue()) > 1e-6f ? 1 : 0;

    std::printf ("\nPlug-in state, %d parameters, %zu bytes saved, median of %d:\n", source->getParameters().size(),
                 saved.getSize(), repetitions);
    print ("save", save, bareSave);
    print ("restore", restore, bareRestore);
    if (differing != 0)
        std::printf ("  restored values differ from the saved ones in %d parameters\n", differing);

    target.reset();
    source.reset();
    rkw::test::pumpFor (20);
}
}
