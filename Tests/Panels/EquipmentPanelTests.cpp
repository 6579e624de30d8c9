#include "EquipmentPanels.h"
#include "Indicator.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"
#include "LG_AR1.h"
#include "LED.h"
#include "MA_MAPA.h"
#include "WebPageOpener.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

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

TEST_F (PanelTest, EveryInstalledPanelBindsItsWholeListAndFailsCleanlyOnAShorterOne)
{
    int built = 0;
    for (auto* code : PanelFactory::modelCodes())
    {
        if (! PanelFactory::hasClassFor (code))
            continue;
        SCOPED_TRACE (code);
        auto unit = PanelInspector::makeUnit (code);
        const auto& full = sim.session().instanceParams (unit->getInstanceName());
        auto panel = PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr });
        if (full.empty())
        {
            // A unit whose model has controls but no parameter group never gets a panel.
            EXPECT_TRUE (panel == nullptr || panel->getSheet() == nullptr || panel->getSheet()->size() == 0);
            continue;
        }
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
        ++built;
        EXPECT_TRUE (panel->getBackground().isValid()) << "no picture for " << panel->getBackgroundPath();
        // Every control index of the group is bound, but for the parameters
        // these units do not use.
        const std::map<juce::String, std::set<int>> unused = { { "MA_VAMU", { 8 } } };
        if (const auto* sheet = panel->getSheet())
        {
            const auto it = unused.find (code);
            for (size_t i = 0; i < full.size(); ++i)
            {
                const bool used = it == unused.end() || it->second.count ((int) i) == 0;
                EXPECT_EQ (sheet->widgetForControl ((int) i) >= 0, used) << "control " << i;
            }
            for (size_t w = 0; w < sheet->size(); ++w)
            {
                const auto& widget = sheet->widget (w);
                // A setting kept without a face of its own is never added, so never placed.
                if (widget.component->getParentComponent() == nullptr)
                {
                    EXPECT_TRUE (widget.component->getBounds().isEmpty()) << "widget " << w << " was placed";
                    continue;
                }
                EXPECT_FALSE (widget.component->getBounds().isEmpty()) << "widget " << w << " has no picture size";
                EXPECT_TRUE (panel->getLocalBounds().contains (widget.component->getBounds()))
                    << "widget " << w << " lies outside the panel";
            }
        }
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.end() - 1);
        EXPECT_EQ (PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }), nullptr);
        rkw::test::savePicture (PanelInspector::render (*panel), juce::String (code).toLowerCase());
    }
    EXPECT_GT (built, 0);
}

TEST_F (PanelTest, NeedlesFollowTheirReadingsAndSomeOpenOnTheUnitsPresentState)
{
    struct Case
    {
        const char* code;
        std::vector<double> readings;
        std::vector<int> framesAtConstruction;
        std::vector<int> framesAfterUpdate;
    };
    const Case cases[] = {
        { "SM_C2", { 0.25, 0.75 }, { 22, 67 }, { 22, 67 } },
        { "SSL_GCOMP", { 1.7 }, { 89 }, { 89 } },
        { "SSL_GCOMP", { -0.5 }, { 0 }, { 0 } },
        { "DBX_165A", { 0.5 }, { 0 }, { 45 } },   // shows nothing until its first update
        { "UA_1176", { 0.5 }, { 45 }, { 45 } },
        { "UA_LA2A", { 0.5 }, { 90 }, { 90 } },   // 180 frames: round (89.5)
        { "UA_LA2A", {}, { 0 }, { 0 } },
        { "MA_VAMU", { 0.5, 3.0 }, { 45, 89 }, { 45, 89 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        ClientAudio::equip_info info;
        info.set_equip_id (5);
        info.set_model (c.code);
        info.set_short_name ((juce::String (c.code) + "_1").toStdString());
        info.set_num_indicators ((int) c.readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < c.readings.size(); ++i)
            unit->setIndicatorValue ((int) i, c.readings[i]);

        auto panel = PanelFactory::create (sim.session(), unit);
        ASSERT_NE (panel, nullptr);
        const auto framesOf = [&] {
            std::vector<int> frames;
            const auto& sheet = *panel->getSheet();
            for (size_t w = 0; w < sheet.size(); ++w)
                if (auto* meter = dynamic_cast<Indicator*> (sheet.widget (w).component.get()))
                    frames.push_back (meter->getCurrentFrame());
            return frames;
        };
        EXPECT_EQ (framesOf(), c.framesAtConstruction);
        panel->updateMeters();
        EXPECT_EQ (framesOf(), c.framesAfterUpdate);
    }
}

TEST_F (PanelTest, OnlyTheEqp1aOffersItsKnobsToADualStrip)
{
    auto pultec = build ("PU_EQP1A");
    auto wa = build ("WA_EQPWA");
    ASSERT_NE (pultec, nullptr);
    ASSERT_NE (wa, nullptr);
    const auto sliders = pultec->getLinkSliders();
    ASSERT_EQ (sliders.size(), 8u);
    for (size_t i = 0; i < sliders.size(); ++i)
        EXPECT_EQ (sliders[i], &pultec->getSheet()->component (i));
    EXPECT_TRUE (wa->getLinkSliders().empty());
    EXPECT_TRUE (wa->getLinkButtons().empty());
}

TEST (WebPageOpener, OnlyPlainAbsoluteWebAddressesAreOpened)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        { "https://example.com/products/ar1", true },
        { "http://example.com", true },
        { "https://example.com/a?b=c&d=e", true },
        { "ftp://example.com", false },
        { "file:///etc/passwd", false },
        { "example.com", false },
        { "", false },
        { "https://", false },
        { "https://example.com/\"; rm -rf ~", false },
        { "https://example.com/$(id)", false },
        { "https://example.com/`id`", false },
        { "https://example.com/a b", false },
        { "https://example.com/\\x", false },
        { "https://example.com/\nx", false },
        { "--help", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WebPageOpener::isAcceptable (c.address), c.accepted) << c.address;
}

TEST_F (PanelTest, TheBuyButtonRefusesAnUnsafeAddressAndChangesNoParameter)
{
    // The model has no group of its own: any five parameters will do here.
    const auto& five = sim.session().instanceParams ("UA_LA2A_1");
    ASSERT_EQ (five.size(), 5u);
    auto panel = PanelFactory::create ({ sim.session(), PanelInspector::makeUnit ("LG_AR1"), five, nullptr, nullptr });
    ASSERT_NE (panel, nullptr);
    auto* ar1 = dynamic_cast<LG_AR1*> (panel.get());
    ASSERT_NE (ar1, nullptr);

    sim.session().getUserSettings().setValue (WebPageOpener::settingName ("maker", "LG_AR1"), "https://x.test/$(id)");
    std::vector<float> before;
    for (auto* p : five)
        before.push_back (p->getValue());
    rkw::test::LogLines log;
    ar1->getBuyButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.countContaining ("web page, address refused") == 1; }, 2000));
    for (size_t i = 0; i < five.size(); ++i)
        EXPECT_EQ (five[i]->getValue(), before[i]);
    EXPECT_EQ (ar1->getBuyButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF610000));
    EXPECT_EQ (panel->getIndexOfChildComponent (&ar1->getBuyButton()), panel->getNumChildComponents() - 1)
        << "added last";
}

TEST_F (PanelTest, MassivePassiveLampsShowTheirBoostCutSwitchAndFollowTheLinkedSide)
{
    auto panel = build ("MA_MAPA");
    ASSERT_NE (panel, nullptr);
    auto& mapa = dynamic_cast<MA_MAPA&> (*panel);
    const auto& groups = mapa.getBoostCutLeds();
    ASSERT_EQ (groups.size(), 8u);
    ASSERT_EQ (panel->getSheet()->size(), 64u);

    struct Case
    {
        double position;
        bool boost, cut;
    };
    for (const auto& c : { Case { 0.0, false, true }, Case { 1.0, false, false }, Case { 2.0, true, false } })
    {
        SCOPED_TRACE (c.position);
        groups[3].boostCut->setValue (c.position, juce::sendNotificationSync);
        EXPECT_EQ (groups[3].boost->getState(), c.boost);
        EXPECT_EQ (groups[3].cut->getState(), c.cut);
    }

    panel->setLinkMode (EquipComp::linkAbsolute);
    groups[0].boostCut->setValue (0.0, juce::sendNotificationSync);
    groups[0].boostCut->setValue (2.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return groups[4].boostCut->getValue() == 2.0; }, 3000)) << "Low L moves Low R";
    EXPECT_TRUE (groups[0].boost->getState());
    // The partner's change is announced through the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return groups[4].boost->getState(); }, 3000)) << "the linked side relights its lamps too";
    EXPECT_FALSE (groups[4].cut->getState());
}

TEST_F (PanelTest, VariableMuLinksItsSidesButNeverTheLinkOrDualInput)
{
    auto panel = build ("MA_VAMU");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    EXPECT_EQ (sheet.widgetForControl (8), -1) << "parameter 8 has no control";
    EXPECT_EQ (panel->getSliderLinks().size(), 4u);
    EXPECT_EQ (panel->getButtonLinks().size(), 2u);
    for (auto& link : panel->getSliderLinks())
        for (auto* s : { link.a, link.b })
            EXPECT_NE (s, &sheet.component ((size_t) sheet.widgetForControl (6))) << "Dual Input is linked";
    for (auto& link : panel->getButtonLinks())
        for (auto* b : { link.a, link.b })
            EXPECT_NE (b, &sheet.component ((size_t) sheet.widgetForControl (7))) << "Link is linked";

    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& limitLeft = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (1));
    auto& limitRight = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (13));
    limitLeft.setToggleState (! limitLeft.getToggleState(), juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return limitRight.getToggleState() == limitLeft.getToggleState(); }, 3000));
}
