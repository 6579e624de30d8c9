/*
 * Checks which meters a chain row's panels create, show and place, then renders a whole row. Each
 * panel is built from a rack position, and the visibility checks read it straight after
 * construction, so the rack, the channel counts and the chain flag have to be set before the panel
 * is made. The picture test combines equipment frames with meter panels, including a frame for a
 * unit the simulator does not have.
 */
#include "ChainRig.h"
#include "DualEquipPanelComp.h"
#include "DualMeterPanelComp.h"
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "MyLookAndFeel.h"
#include "OutputMeterPanelComp.h"
#include "SingleEquipPanelComp.h"
#include "SingleMeterPanelComp.h"

#include <gtest/gtest.h>

using rkw::RackModel;
using rkw::test::ChainRig;
using rkw::test::pumpUntil;

namespace
{
struct MeterPanelTest : ::testing::Test
{
    // Runs once before the first test of the suite, so the panel tables are in place by the time a
    // picture needs equipment panels.
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }
    ChainRig rig;
};
}

//==============================================================================
// Meter panels

TEST_F (MeterPanelTest, MeterPanelsShowOneMeterPerChannel)
{
    // Three kinds of position: a one-channel unit with an empty right side, one stereo unit on
    // both sides, and two different units. A terminator follows as position 3.
    rig.setRack ({ { ChainRig::mono, rkw::Equip::noEquipment },
                   { ChainRig::ua1176, ChainRig::ua1176 },
                   { ChainRig::ua1176b, ChainRig::ua1176 } });
    SingleMeterPanelComp mono (0, rig.session(), rig.position (0));
    SingleMeterPanelComp stereo (1, rig.session(), rig.position (1));
    DualMeterPanelComp dual (2, rig.session(), rig.position (2));
    // The casts give the braced list a single element type, which a range-for over it needs.
    for (MeterPanelComp* p : { (MeterPanelComp*) &mono, (MeterPanelComp*) &stereo, (MeterPanelComp*) &dual })
        p->setSize (16, 120);

    EXPECT_TRUE (mono.leftMeter.isVisible());
    EXPECT_FALSE (mono.rightMeter.isVisible());
    // One 4 pixel meter is centred in 16: (16 - 4) / 2 = 6.
    EXPECT_EQ (mono.leftMeter.getBounds(), juce::Rectangle<int> (6, 0, 4, 120));
    for (MeterPanelComp* p : { (MeterPanelComp*) &stereo, (MeterPanelComp*) &dual })
    {
        EXPECT_TRUE (p->leftMeter.isVisible() && p->rightMeter.isVisible());
        // Two meters share the width as 3 + 4 + 2 + 4 + 3 = 16, which puts them at 3 and 9.
        EXPECT_EQ (p->leftMeter.getBounds(), juce::Rectangle<int> (3, 0, 4, 120));
        EXPECT_EQ (p->rightMeter.getBounds(), juce::Rectangle<int> (9, 0, 4, 120));
    }

    struct Case
    {
        int outputs;
        bool right;
    };
    for (const auto c : { Case { 1, false }, Case { 2, true } })
    {
        // Set before the output panel is constructed, since the panel is examined without any
        // message loop running.
        rig.session().setChannels (2, c.outputs);
        OutputMeterPanelComp out (3, rig.session());
        out.setSize (16, 120);
        EXPECT_TRUE (out.leftMeter.isVisible());
        EXPECT_EQ (out.rightMeter.isVisible(), c.right) << c.outputs;
        EXPECT_EQ (out.leftMeter.getX(), c.right ? 3 : 6);
    }
}

// Both panel types follow the unit's flag for both meters, and fresh panels are built per pass
// because the flag is stored before construction. Sizes are left out, as visibility does not
// depend on them here.
TEST_F (MeterPanelTest, AChainUnitShowsMetersOnlyAfterItsFirstUnit)
{
    rig.setRack ({ { ChainRig::chainUnit, ChainRig::chainUnit } });
    auto unit = rig.sim.unit (ChainRig::chainUnit);
    for (const bool first : { false, true })
    {
        unit->firstInChain.store (first);
        SingleMeterPanelComp single (0, rig.session(), rig.position (0));
        DualMeterPanelComp dual (0, rig.session(), rig.position (0));
        for (MeterPanelComp* p : { (MeterPanelComp*) &single, (MeterPanelComp*) &dual })
        {
            EXPECT_EQ (p->leftMeter.isVisible(), first);
            EXPECT_EQ (p->rightMeter.isVisible(), first);
        }
    }
}

TEST_F (MeterPanelTest, AMeterPanelForAnUnknownUnitHasNoMeters)
{
    // Neither 77 nor 78 is among the units the rig adds, so the lookup for these ids finds
    // nothing.
    rig.setRack ({ { 77, 78 } });
    SingleMeterPanelComp single (0, rig.session(), rig.position (0));
    DualMeterPanelComp dual (0, rig.session(), rig.position (0));
    for (MeterPanelComp* p : { (MeterPanelComp*) &single, (MeterPanelComp*) &dual })
    {
        p->setSize (16, 120);
        // The meters are not merely hidden: they are not added as children at all.
        EXPECT_EQ (p->getNumChildComponents(), 0);
        // The call itself is the check: a refresh has to get through without a unit or meters to
        // work on.
        p->refresh();
    }
}

//==============================================================================
// Pictures

TEST_F (MeterPanelTest, PictureOfAChainRow)
{
    MyLookAndFeel lookAndFeel;
    // Declared after the look-and-feel, so it is destroyed first and resets the default while that
    // object still exists.
    rkw::test::ScopedLookAndFeel installed (lookAndFeel);
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176 }, { 77, 77 } });
    struct Row : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    } row;
    // Each of the three columns is a 120 pixel frame plus a 16 pixel meter panel, 136 in total.
    row.setSize (3 * 136, 130);
    SingleEquipPanelComp a (0, rig.session(), rig.position (0));
    DualEquipPanelComp b (1, rig.session(), rig.position (1));
    SingleEquipPanelComp c (2, rig.session(), rig.position (2));
    SingleMeterPanelComp ma (0, rig.session(), rig.position (0));
    DualMeterPanelComp mb (1, rig.session(), rig.position (1));
    // Position 3 is the terminator behind the three units, where the output meters take the place
    // of a third unit's panel.
    OutputMeterPanelComp mc (3, rig.session());
    juce::Component* frames[] = { &a, &b, &c };
    MeterPanelComp* meters[] = { &ma, &mb, &mc };
    for (int i = 0; i < 3; ++i)
    {
        row.addAndMakeVisible (frames[i]);
        frames[i]->setBounds (i * 136, 0, 120, 130);
        row.addAndMakeVisible (meters[i]);
        meters[i]->setBounds (i * 136 + 120, 0, 16, 130);
        // Staggered levels (left 0.3, 0.5, 0.7 and right 0.2, 0.4, 0.6) make a swapped channel or
        // column visible in the picture.
        meters[i]->leftMeter.setLevel (0.3f + 0.2f * (float) i);
        meters[i]->rightMeter.setLevel (0.2f + 0.2f * (float) i);
    }
    const auto image = rkw::test::render (row);
    EXPECT_FALSE (rkw::test::isBlank (image));
    rkw::test::savePicture (image, "chain-row");
}
