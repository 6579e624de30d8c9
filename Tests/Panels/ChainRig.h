#pragma once

#include "MessagePump.h"
#include "PanelTestSupport.h"
#include "RackModel.h"
#include "SimSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace rkw::test
{
// A granted session on the rack simulator with the units the chain view's
// tests put into slots, and helpers to lay out its rack tree.
struct ChainRig
{
    static constexpr int ua1176 = 14;       // "UA_1176_2", stereo
    static constexpr int ua1176b = 15;      // "UA_1176_1", stereo, a unit number in its long name
    static constexpr int noPanel = 16;      // "LG_AR1": the factory yields no panel
    static constexpr int mono = 17;         // "ANT_GAL", one channel
    static constexpr int steppedUnit = 18;  // "SSL_GCOMP", drawn by a test panel
    static constexpr int chainUnit = 19;    // category "chain"
    static constexpr int offsetDetents = 20; // "SM_C2", drawn by a test panel

    static void addUnits (rkw::sim::Scenario& scenario);

    ChainRig();

    rkw::Session& session() { return sim.session(); }
    juce::ValueTree rack() { return session().getLiveRack(); }
    // Replaces the rack with these (left, right) positions and a terminator.
    void setRack (const std::vector<std::pair<int, int>>& positions);
    juce::ValueTree position (int index) { return rack().getChild (index); }

    // SET_AUDIO_LINKs the simulator received for one position, oldest first.
    std::vector<rkw::sim::RecordedMessage> audioLinks (int position);

    ScopedSharedData pack { packSharedData() };
    SimSession sim;
};

// Lets every message already queued, and every message those post in turn,
// run: generations of asynchronous notifications pass one by one.
void pumpGenerations (int generations);

// A look-and-feel installed as the default while alive.
struct ScopedLookAndFeel
{
    explicit ScopedLookAndFeel (juce::LookAndFeel& lf) { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
    ~ScopedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};
}
