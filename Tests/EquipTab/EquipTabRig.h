#pragma once

#include "ChainRig.h"
#include "EquipTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace rkw::test
{
// The EQUIPMENT tab on a granted session with the chain view's units, and
// the readings the tab's tests compare: the rack as text and the rows of the
// last CONFIGURE the simulator received.
struct EquipTabRig
{
    explicit EquipTabRig (std::function<void (rkw::sim::Scenario&)> adjust = {}, rkw::SessionOptions options = {});
    ~EquipTabRig();

    rkw::Session& session() { return sim.session(); }
    juce::ValueTree rack() { return session().getLiveRack(); }

    // "14,15/17,T": one entry per position, "left" alone when "right" equals
    // it or is 200, "left/right" for a pair, "T" for the terminal position.
    juce::String rackText();
    // Replaces the rack from the same notation and rebuilds the chain row.
    void setRack (const juce::String& text);

    // Waits until every message queued so far has reached the simulator.
    bool flush() { return sim.flush(); }
    int configureCount();
    // The rows of the last CONFIGURE, in rackText's notation without "T".
    juce::String lastConfigureRows();

    // Whether the rack is empty or ends with its one terminal position.
    static bool terminalInvariantHolds (const juce::ValueTree& rack);

    // The chain view's units with the server's lower-case category tokens,
    // and the simulator's chain offered as chain 0.
    static void script (rkw::sim::Scenario& scenario);

    ScopedSharedData pack { packSharedData() };
    SimSession sim;
    std::unique_ptr<EquipTab> tab;
};

juce::Image savePicture (juce::Component& component, const juce::String& name);
}
