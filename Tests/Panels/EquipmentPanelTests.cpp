#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"

#include <gtest/gtest.h>

using rkw::test::pumpUntil;
using rkw::test::SimSession;

namespace
{
struct PanelTest : ::testing::Test
{
    static void SetUpTestSuite() { EquipmentPanels::install(); }

    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { false };

    std::unique_ptr<EquipComp> build (const char* code)
    {
        auto panel = PanelFactory::create (sim.session(), PanelInspector::makeUnit (code));
        if (panel != nullptr)
        {
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
            panel->setVisible (true);   // hit tests need it
        }
        return panel;
    }
};
}

TEST_F (PanelTest, Api5500DrawsEachGainRingBeneathItsFrequencyKnob)
{
    auto panel = build ("API_5500");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    ASSERT_EQ (sheet.size(), 22u);
    for (auto [ring, knob] : { std::pair { 1, 0 }, { 13, 12 }, { 21, 20 } })
    {
        auto& ringWidget = sheet.component ((size_t) ring);
        auto& knobWidget = sheet.component ((size_t) knob);
        EXPECT_LT (panel->getIndexOfChildComponent (&ringWidget), panel->getIndexOfChildComponent (&knobWidget));
        // A click inside the knob reaches the knob; on the ring outside it, the ring.
        EXPECT_EQ (panel->getComponentAt (knobWidget.getBounds().getCentre()), &knobWidget);
        EXPECT_EQ (panel->getComponentAt (ringWidget.getBounds().getTopLeft().translated (2, 2)), &ringWidget);
    }
    rkw::test::savePicture (PanelInspector::render (*panel), "api5500");
}

TEST_F (PanelTest, Api5500SidesFollowEachOtherInAbsoluteAndKeepTheirOffsetInRelative)
{
    auto panel = build ("API_5500");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    auto& loGainLeft = sheet.get<juce::Slider> (1);
    auto& loGainRight = sheet.get<juce::Slider> (13);
    auto& rangeLeft = sheet.get<juce::Slider> (10);
    auto& rangeRight = sheet.get<juce::Slider> (11);
    EXPECT_EQ (panel->getSliderLinks().size(), 9u);
    EXPECT_EQ (panel->getButtonLinks().size(), 2u);

    panel->setLinkMode (EquipComp::linkAbsolute);
    loGainLeft.setValue (7.0, juce::sendNotificationSync);
    rangeLeft.setValue (2.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return loGainRight.getValue() == 7.0 && rangeRight.getValue() == 2.0; }, 3000));

    panel->setLinkMode (EquipComp::linkNone);
    loGainRight.setValue (9.0, juce::sendNotificationSync);
    panel->setLinkMode (EquipComp::linkRelative);
    loGainLeft.setValue (5.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return loGainRight.getValue() == 7.0; }, 3000)) << "the offset of 2 holds";

    auto& shelfLeft = sheet.get<juce::Button> (2);
    auto& shelfRight = sheet.get<juce::Button> (14);
    panel->setLinkMode (EquipComp::linkAbsolute);
    const bool before = shelfRight.getToggleState();
    shelfLeft.setToggleState (! shelfLeft.getToggleState(), juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return shelfRight.getToggleState() == shelfLeft.getToggleState(); }, 3000));
    EXPECT_NE (shelfRight.getToggleState(), before);
}
