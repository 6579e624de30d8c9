/*
 * Builds racks from pairs of unit ids, puts slot frames on their positions and checks what the
 * frames report, how they lay themselves out and what bypass and analog positions do to them. A
 * frame takes its slot index, the session and the position's property tree; the tests change that
 * tree or click the frame, then read the widgets, the tree or the audio links received by the
 * simulator. Thumbnails are tested by the codes accepted as file names and by the pixels they
 * cover.
 */
#include "ChainRig.h"
#include "DataPaths.h"
#include "DualEquipPanelComp.h"
#include "DualTitleComp.h"
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "SingleEquipPanelComp.h"
#include "SingleTitleComp.h"

#include <gtest/gtest.h>

using rkw::RackModel;
using rkw::test::ChainRig;
using rkw::test::pumpUntil;

namespace
{
// Each test gets a fresh rig, while the panel types are installed once for the whole suite.
struct FrameTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }
    ChainRig rig;
};

// Any alpha above zero counts as drawn, so blended edge pixels do too.
bool isOpaqueAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0;
}
}

//==============================================================================
// Slot frames

TEST_F (FrameTest, FramesReportTheirUnitsAndShowTheirNames)
{
    // Each pair is the left and right unit of a slot: the same id twice is a stereo unit, an empty
    // right side a mono one, and two different ids need a dual frame.
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 },
                   { ChainRig::mono, rkw::Equip::noEquipment },
                   { ChainRig::ua1176b, ChainRig::ua1176 } });
    SingleEquipPanelComp stereo (0, rig.session(), rig.position (0));
    SingleEquipPanelComp mono (1, rig.session(), rig.position (1));
    DualEquipPanelComp dual (2, rig.session(), rig.position (2));

    EXPECT_EQ (stereo.getEquipId(), ChainRig::ua1176);
    EXPECT_EQ (stereo.getRightEquipId(), ChainRig::ua1176) << "a stereo unit reports itself twice";
    EXPECT_EQ (mono.getRightEquipId(), rkw::Equip::noEquipment);
    EXPECT_EQ (dual.getEquipId(), ChainRig::ua1176b);
    EXPECT_EQ (dual.getRightEquipId(), ChainRig::ua1176);

    EXPECT_EQ (stereo.nameLabel.getText(), "FET Limiting Amplifier (#2)") << "a single frame shows the whole name";
    EXPECT_EQ (dual.nameLabel.getText(), "FET Limiting Amplifier") << "a dual frame cuts the unit number";
    EXPECT_EQ (stereo.makerLabel.getText(), "Rack Unit Maker");
    EXPECT_NE (dynamic_cast<SingleTitleComp*> (stereo.getTitleStrip().get()), nullptr);
    EXPECT_NE (dynamic_cast<DualTitleComp*> (dual.getTitleStrip().get()), nullptr);
    EXPECT_FALSE (stereo.getThumbnail().isNull());
}

TEST_F (FrameTest, AChainUnitsFrameHasNoBypassAndSitsLower)
{
    rig.setRack ({ { ChainRig::chainUnit, ChainRig::chainUnit }, { ChainRig::ua1176, ChainRig::ua1176 } });
    SingleEquipPanelComp chain (0, rig.session(), rig.position (0));
    SingleEquipPanelComp plain (1, rig.session(), rig.position (1));
    // Giving both frames the same size runs their layout, so the positions below differ only
    // because of the kind of unit.
    for (auto* f : { &chain, &plain })
        f->setSize (120, 120);
    EXPECT_FALSE (chain.bypassButton.isVisible());
    EXPECT_TRUE (plain.bypassButton.isVisible());
    EXPECT_EQ (chain.makerLabel.getY(), 16);
    EXPECT_EQ (plain.makerLabel.getY(), 6);
    EXPECT_EQ (plain.nameLabel.getBounds(), juce::Rectangle<int> (0, 21, 120, 15));
    EXPECT_EQ (chain.thumbnailArea().getY(), 54);
    EXPECT_EQ (plain.thumbnailArea().getY(), 40);
    // The 70 pixel button is centred in the 120 pixel frame: (120 - 70) / 2 = 25.
    EXPECT_EQ (plain.bypassButton.getBounds(), juce::Rectangle<int> (25, 89, 70, 25));
}

TEST_F (FrameTest, BypassTakesTheSlotOutAndSendsItsAudioLinkAtOnce)
{
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 } });
    SingleEquipPanelComp frame (0, rig.session(), rig.position (0));
    EXPECT_FALSE (frame.bypassButton.getToggleState()) << "a new position is in the path";
    // The frame's own start-up sends have reached the simulator before its
    // records are cleared: the flush's marker travels behind them.
    rkw::test::pumpGenerations (4);
    ASSERT_TRUE (rig.sim.flush());
    rig.sim.sim().clearRecords();

    frame.bypassButton.setToggleState (true, juce::sendNotificationSync);
    // The notification is synchronous, so the position has already left the path here; only the
    // message to the rack needs waiting for.
    EXPECT_FALSE ((bool) rig.position (0)[RackModel::in]);
    // On a loaded machine a start-up send may still arrive after the marker;
    // the bypass's own is the last.
    EXPECT_TRUE (pumpUntil ([&] {
        const auto links = rig.audioLinks (0);
        return ! links.empty() && links.back().envelope->set_audio_link().mix() == 0.0f;
    }, 3000)) << "a bypassed slot mixes nothing";
}

TEST_F (FrameTest, AnAnalogPositionGreysOutTheFramesOnBothSidesOfIt)
{
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176b } });
    SingleEquipPanelComp first (0, rig.session(), rig.position (0));
    SingleEquipPanelComp second (1, rig.session(), rig.position (1));
    // Only the second position becomes analog, yet the first frame is expected to grey out too,
    // since it borders on it.
    rig.position (1).setProperty (RackModel::analog, true, nullptr);
    for (auto* f : { &first, &second })
    {
        f->updateAnalogState();
        EXPECT_FALSE (f->isEnabled());
        EXPECT_FALSE (f->bypassButton.isEnabled());
        EXPECT_FALSE (f->getTitleStrip()->mixSlider.isVisible());
    }
    rig.position (1).setProperty (RackModel::analog, false, nullptr);
    first.updateAnalogState();
    EXPECT_TRUE (first.isEnabled());
    EXPECT_TRUE (first.getTitleStrip()->mixSlider.isVisible());
}

TEST_F (FrameTest, OnlyPlainModelCodesBecomeThumbnailPaths)
{
    // A code passes with 1 to 32 characters, and the table accepts capitals, digits and
    // underscores. Dots and slashes are refused, so a code cannot form a path to another folder.
    struct Case
    {
        juce::String code;
        bool plain;
    };
    const Case cases[] = {
        { "UA_1176", true },   { "BIN_603M", true },   { juce::String::repeatedString ("A", 32), true },
        { "ua_1176", false },  { "../UA_1176", false }, { "UA/1176", false },
        { "", false },         { "UA 1176", false },    { juce::String::repeatedString ("A", 33), false },
        { "UA_1176.jpg", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EquipPanelComp::isPlainModelCode (c.code), c.plain) << c.code;

    // A file outside the thumbnails folder, one step up, is not reached.
    const auto outside = rkw::DataPaths::thumbsFolder().getParentDirectory().getChildFile ("ESCAPE.jpg");
    // Shows first that a plain code loads, so the empty image below comes from the refusal and not
    // from a missing folder.
    ASSERT_TRUE (EquipPanelComp::loadThumbnail ("UA_1176").isValid());
    rkw::test::LogLines log;
    EXPECT_TRUE (EquipPanelComp::loadThumbnail ("../Thumbs/UA_1176").isNull());
    EXPECT_EQ (log.countContaining ("not plain"), 1);
    EXPECT_FALSE (outside.existsAsFile());
}

TEST_F (FrameTest, ThumbnailsShrinkToFitAndSmallerOnesAreCentred)
{
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 } });
    SingleEquipPanelComp frame (0, rig.session(), rig.position (0));
    // The pixel positions below are worked out from this 64 x 40 image.
    ASSERT_EQ (frame.getThumbnail().getWidth(), 64);
    ASSERT_EQ (frame.getThumbnail().getHeight(), 40);

    frame.setSize (200, 120);
    // Hidden so that the button cannot cover the pixels being tested.
    frame.bypassButton.setVisible (false);
    auto wide = rkw::test::render (frame);
    // In a frame 200 wide the image spans x from 68 to 132, so 100 lies inside it while 60 and 140
    // lie on either side.
    EXPECT_TRUE (isOpaqueAt (wide, 100, 60)) << "drawn at its own size, centred";
    EXPECT_FALSE (isOpaqueAt (wide, 60, 60));
    EXPECT_FALSE (isOpaqueAt (wide, 140, 60));

    frame.setSize (32, 120);
    auto narrow = rkw::test::render (frame);
    // Halved to 20 pixels high and centred in the row from 40 to 80, the image covers y from 50 to
    // 70; 45 and 75 fall outside.
    EXPECT_TRUE (isOpaqueAt (narrow, 16, 60)) << "shrunk to 32 x 20 and centred in the 40 px row";
    EXPECT_FALSE (isOpaqueAt (narrow, 16, 45));
    EXPECT_FALSE (isOpaqueAt (narrow, 16, 75));
}

TEST_F (FrameTest, AFrameForAnUnknownUnitSaysSoAndOffersNoBypass)
{
    // The id belongs to no unit in the rig, but the frame must still be built and keep reporting
    // it.
    rig.setRack ({ { 77, 77 } });
    SingleEquipPanelComp frame (0, rig.session(), rig.position (0));
    EXPECT_EQ (frame.nameLabel.getText(), "unknown unit");
    EXPECT_FALSE (frame.bypassButton.isVisible());
    EXPECT_EQ (frame.getEquipId(), 77);
    ASSERT_NE (frame.getTitleStrip(), nullptr);
    EXPECT_TRUE (frame.getTitleStrip()->showsPlaceholder());
    // Nothing is checked after these calls: they only have to get through without a unit behind
    // the frame.
    frame.updateAnalogState();
    frame.getTitleStrip()->updateMeters();
}

