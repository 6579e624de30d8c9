/*
 * Builds the state the tab tests start from: a simulator running an adjusted scenario, a connected
 * session and a tab opened on it. Rack layouts are written as short text such as "14/20,18,T", a
 * pair, a single unit and the terminator. One method turns such text into rack positions and
 * rebuilds the view, others read the rack or the newest CONFIGURE message back as text to compare.
 */
#include "EquipTabRig.h"

#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "RackModel.h"
#include "Session.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

namespace rkw::test
{
void EquipTabRig::script (rkw::sim::Scenario& scenario)
{
    ChainRig::addUnits (scenario);
    for (auto& unit : scenario.units)
        unit.category = juce::String (unit.category).toLowerCase().toStdString();
    if (! scenario.chains.empty())
        scenario.chains.front().chainId = 0;
}

EquipTabRig::EquipTabRig (std::function<void (rkw::sim::Scenario&)> adjust, rkw::SessionOptions options)
    : sim (false,
           [adjust] (rkw::sim::Scenario& s) {
               // The shared script runs first, so a test's own changes see the finished unit list
               // and win.
               script (s);
               if (adjust)
                   adjust (s);
           },
           std::move (options))
{
    EquipmentPanels::install();
    // The tab comes after "server connected" has been delivered, so that
    // the message does not clear a selection in the middle of a test.
    struct Heard : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { connected = connected || m == Session::serverConnectedMessage; }
        bool connected = false;
    } heard;
    // Listening starts before connecting so that the message cannot be missed; the broadcaster
    // delivers it asynchronously, hence the pumping below.
    session().addActionListener (&heard);
    EXPECT_TRUE (sim.connect()) << "the simulator did not grant the session";
    EXPECT_TRUE (pumpUntil ([&] { return heard.connected; }, 8000));
    // The listener is a local object and must be unregistered before the constructor returns.
    session().removeActionListener (&heard);
    tab = std::make_unique<EquipTab> (session());
}

EquipTabRig::~EquipTabRig()
{
    // The tab was built on the session, so it goes while the simulator session still exists,
    // whatever the member order.
    tab.reset();
}

juce::String EquipTabRig::rackText()
{
    juce::StringArray parts;
    for (auto position : rack())
    {
        const int left = position[RackModel::left];
        // 200 marks an empty side: 200/200 is the terminator, while 14/14 and 14/200 both read
        // "14".
        const int right = position[RackModel::right];
        if (left == 200 && right == 200)
            parts.add ("T");
        else if (right == left || right == 200)
            parts.add (juce::String (left));
        else
            parts.add (juce::String (left) + "/" + juce::String (right));
    }
    return parts.joinIntoString (",");
}

// Replaces the whole rack. No terminator is added, so the text has to end in "T" to get one.
void EquipTabRig::setRack (const juce::String& text)
{
    auto r = rack();
    r.removeAllChildren (nullptr);
    for (auto& part : juce::StringArray::fromTokens (text, ",", ""))
    {
        if (part == "T")
        {
            r.appendChild (session().createRackPosition (200, 200), nullptr);
            continue;
        }
        const int left = part.upToFirstOccurrenceOf ("/", false, false).getIntValue();
        // Without a slash both sides get the same unit: "18" becomes 18/18, "14/20" becomes 14 and
        // 20.
        const int right = part.contains ("/") ? part.fromFirstOccurrenceOf ("/", false, false).getIntValue() : left;
        r.appendChild (session().createRackPosition (left, right), nullptr);
    }
    tab->rebuildChainView();
}

int EquipTabRig::configureCount()
{
    return (int) sim.received (ClientAudio::msg_base::CONFIGURE).size();
}

juce::String EquipTabRig::lastConfigureRows()
{
    const auto all = sim.received (ClientAudio::msg_base::CONFIGURE);
    // Tells "nothing sent yet" apart from a message without rows, which gives an empty string.
    if (all.empty())
        return "<none>";
    juce::StringArray parts;
    for (auto& row : all.back()->configure().rows())
        parts.add (row.right() == row.left() || row.right() == 200
                       ? juce::String (row.left())
                       : juce::String (row.left()) + "/" + juce::String (row.right()));
    return parts.joinIntoString (",");
}

bool EquipTabRig::terminalInvariantHolds (const juce::ValueTree& rack)
{
    const int n = rack.getNumChildren();
    // With three positions, only index 2 may and must be a terminator. An empty rack passes.
    for (int i = 0; i < n; ++i)
        if (RackModel::isTerminator (rack.getChild (i)) != (i == n - 1))
            return false;
    return true;
}

juce::Image savePicture (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    writePicture (image, juce::File (RKW_TEST_PICTURES), name);
    return image;
}
}
