#pragma once

#include "MenuItem.h"

#include <memory>
#include <vector>

namespace rkw { class Session; class Equip; }

// A menu row for a group of units (a chain preset, a dual-mono pair) whose
// status column combines what every unit of the group says.
class ChainMenuItem : public MenuItem
{
public:
    // What the status rule reads of one unit.
    struct UnitFacts
    {
        int equipId = 0;
        bool needsUpdate = false;
        bool offered = true;
        int state = 1;      // 4 reserved, 7 out for repair
        int rackState = 0;  // 0 not in use, 1 unavailable, 2 in a rack
        bool firstOfChain = false;
    };
    struct Status
    {
        juce::String text;
        juce::Colour colour;
        bool disables = false;
    };
    // includeRack 1: the group joins the current chain (units in any rack
    // count as taken); 0: it stands alone (units in the user's own rack,
    // named by rackIds, do not).
    static Status statusFor (const std::vector<UnitFacts>& units, int includeRack, const std::vector<int>& rackIds,
                             bool studio, float price, float credits);

    ChainMenuItem (const juce::String& name, std::vector<std::shared_ptr<rkw::Equip>> units, rkw::Session* session,
                   int includeRack);

    void updateStatus();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& width, int& height) override;

private:
    rkw::Session* session;
    int includeRack;
    std::vector<std::shared_ptr<rkw::Equip>> units;
};
