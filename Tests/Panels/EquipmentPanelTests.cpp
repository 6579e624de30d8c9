/*
 * Checks equipment panels built against a simulated session: layout, child order, meter frames,
 * lamps, linking and the buttons that open web pages. A test gets a panel for a model code, then
 * reaches its widgets through the panel's sheet, by sheet position or by control index through
 * widgetForControl. getSliderLinks and getButtonLinks hold pairs inside one panel, while
 * getLinkSliders and getLinkButtons list the controls it offers to a dual strip. Linked partners
 * and triggered clicks act through the message loop, so tests pump it before looking at the
 * result. The browser tests also replace PATH for the whole process and restore it.
 */
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "Indicator.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"
#include "SliderCustom.h"
#include "SwitchCustom.h"
#include "LG_AR1.h"
#include "LED.h"
#include "MA_MAPA.h"
#include "MA_VAMU.h"
#include "IA_LH95.h"
#include "WebPageOpener.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

using rkw::test::pumpUntil;
using rkw::test::SimSession;

namespace
{
// GoogleTest makes a new fixture object for each test, so the shared data and the session are
// built and torn down every time, and a value one test changes in its session's parameters is not
// there for the next.
struct PanelTest : ::testing::Test
{
    // Runs once, before the first test of the suite. The installs have to precede any
    // PanelFactory::create, so a test that builds panels belongs on this fixture; a plain TEST
    // does not get them.
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }

    // Declared ahead of sim on purpose: members are constructed in order and destroyed in reverse,
    // so the shared data is in place before the session starts and outlives it.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { false };

    // Builds a panel for a generated unit and gives it its own natural size, as nothing hosts it
    // here. The result is null when the factory has no panel for the code, which is why callers
    // assert on it before use.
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

// Ring and knob are sheet positions, and each ring sits one place after its knob: 1 with 0, 13
// with 12, 21 with 20. The size check comes first so that these positions exist before they are
// used.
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
        // JUCE paints children in index order and searches them from the last one back, so a lower
        // index means further behind. If the ring came later than the knob it would cover it and
        // take its clicks.
        EXPECT_LT (panel->getIndexOfChildComponent (&ringWidget), panel->getIndexOfChildComponent (&knobWidget));
        // A click inside the knob reaches the knob; on the ring outside it, the ring.
        EXPECT_EQ (panel->getComponentAt (knobWidget.getBounds().getCentre()), &knobWidget);
        // Two pixels in from the ring's top left corner is still inside the ring's bounds but
        // outside the knob's, so the ring itself has to answer there.
        EXPECT_EQ (panel->getComponentAt (ringWidget.getBounds().getTopLeft().translated (2, 2)), &ringWidget);
    }
    // The picture is for looking at; no expectation compares it with anything.
    rkw::test::savePicture (PanelInspector::render (*panel), "api5500");
}

// Numbers passed to sheet.get here are positions in the sheet, not control indices. Positions 1
// and 13 are one pair, 10 and 11 another, 2 and 14 a pair of buttons.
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

    // Linking goes off while the right side is moved, so that the left stays at 7 and an offset of
    // 9 - 7 = 2 arises. In relative mode the left then moves from 7 to 5 and the right must go
    // from 9 to 7; absolute linking would have put it at 5.
    panel->setLinkMode (EquipComp::linkNone);
    loGainRight.setValue (9.0, juce::sendNotificationSync);
    panel->setLinkMode (EquipComp::linkRelative);
    loGainLeft.setValue (5.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return loGainRight.getValue() == 7.0; }, 3000)) << "the offset of 2 holds";

    auto& shelfLeft = sheet.get<juce::Button> (2);
    auto& shelfRight = sheet.get<juce::Button> (14);
    panel->setLinkMode (EquipComp::linkAbsolute);
    // Remembered because equal states alone prove little: had the two buttons started out
    // different, flipping the left one would make them equal without any link. The last
    // expectation shows that the right one really moved.
    const bool before = shelfRight.getToggleState();
    shelfLeft.setToggleState (! shelfLeft.getToggleState(), juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return shelfRight.getToggleState() == shelfLeft.getToggleState(); }, 3000));
    EXPECT_NE (shelfRight.getToggleState(), before);
}

// Builds each model that has a panel class twice: once with its full parameter list, to check
// bindings and layout, and once with a list cut just short of what the panel needs, to check that
// creation returns null and logs the reason.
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
        // Counts the models that got as far as the real checks, so that the final expectation
        // fails if the loop skipped everything.
        ++built;
        EXPECT_TRUE (panel->getBackground().isValid()) << "no picture for " << panel->getBackgroundPath();
        // Every control index of the group is bound, but for the parameters
        // these units do not use.
        const std::map<juce::String, std::set<int>> unused = { { "MA_VAMU", { 8 } }, { "DUNM_CON", { 11, 12 } },
                                                               { "NEVE_33609N", { 23 } }, { "ELY_XFILT", { 4 } },
                                                               { "SSL_BUSPLUS", { 53, 54 } } };
        if (const auto* sheet = panel->getSheet())
        {
            const auto it = unused.find (code);
            for (size_t i = 0; i < full.size(); ++i)
            {
                // The comparison below works both ways: a used control without a widget fails, and
                // so does an index listed as unused that has gained one. For MA_VAMU, index 8 must
                // stay unbound while 7 and 9 must be bound. A change to a panel's bindings
                // therefore may need a change to the table too.
                const bool used = it == unused.end() || it->second.count ((int) i) == 0;
                // Pages of a panel bind their own share of the list and name their
                // widgets by parameter ID.
                const bool bound = sheet->widgetForControl ((int) i) >= 0
                                   || rkw::test::findByComponentID (*panel, full[i]->getParameterID()) != nullptr;
                EXPECT_EQ (bound, used) << "control " << i;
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
        // One entry short of the highest control the panel binds.
        // A panel without a sheet binds its whole list.
        int highest = panel->getSheet() == nullptr ? (int) full.size() - 1 : -1;
        // The cut follows the highest index the sheet binds, not the length of the list, because
        // dropping a trailing parameter that no widget uses would not make creation fail. Starting
        // from -1 lets the assertion below catch a sheet that binds nothing.
        if (const auto* sheet = panel->getSheet())
            for (size_t w = 0; w < sheet->size(); ++w)
                highest = std::max (highest, sheet->widget (w).row.control);
        ASSERT_GE (highest, 0);
        // A list of this length ends at index highest - 1, so exactly the topmost bound control is
        // out of reach. With a highest index of 21, the list has 21 entries, 0 to 20, and the log
        // must name index 21 beyond a list of 21.
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.begin() + highest);
        {
            // Lives in its own block so that it covers this one failing creation and its single
            // expected line.
            rkw::test::LogLines log;
            EXPECT_EQ (PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }), nullptr);
            // The failure names the index that was missing, not just any fault.
            const auto expected = juce::String ("no panel for ") + code + ": control index " + juce::String (highest)
                                  + " beyond a parameter list of " + juce::String (highest);
            EXPECT_EQ (log.countContaining (expected), 1) << expected;
        }
        rkw::test::savePicture (PanelInspector::render (*panel), juce::String (code).toLowerCase());
    }
    EXPECT_GT (built, 0);
}

// Each row sets the unit's readings before the panel exists, then compares the meter frames right
// after construction and again after one updateMeters. Rows whose two frame lists differ pin down
// panels that do not look at the unit until that first update.
TEST_F (PanelTest, NeedlesFollowTheirReadingsAndSomeOpenOnTheUnitsPresentState)
{
    struct Case
    {
        const char* code;
        // The number of readings also becomes the unit's indicator count. An empty list therefore
        // describes a unit without indicators, whose meter must rest at frame 0.
        std::vector<double> readings;
        // One entry for each Indicator in sheet order, which may be more than the readings
        // supplied: PYE_LIM has one reading but two meters.
        std::vector<int> framesAtConstruction;
        std::vector<int> framesAfterUpdate;
    };
    // Needle rows expect the reading, held to 0..1, times the last frame and rounded: 0.25 x 89 =
    // 22.25 gives 22, 0.75 x 89 = 66.75 gives 67, and 1.7 stops at 89. ETEC_DK rows expect the
    // highest set bit of the low four, counted from 1: 5.9 is cut to 5, binary 101, giving 3; 16
    // has none of those bits, giving 0. In ELY_ALPHA the first two readings work likewise on
    // sixteen bits, while the last two are on or off with the change at 0.5, so 1.7 gives 1.
    const Case cases[] = {
        { "SM_C2", { 0.25, 0.75 }, { 22, 67 }, { 22, 67 } },
        { "SSL_GCOMP", { 1.7 }, { 89 }, { 89 } },
        { "SSL_GCOMP", { -0.5 }, { 0 }, { 0 } },
        { "DBX_165A", { 0.5 }, { 0 }, { 45 } },   // shows nothing until its first update
        { "UA_1176", { 0.5 }, { 45 }, { 45 } },
        { "UA_LA2A", { 0.5 }, { 90 }, { 90 } },   // 180 frames: round (89.5)
        { "UA_LA2A", {}, { 0 }, { 0 } },
        { "MA_VAMU", { 0.5, 3.0 }, { 45, 89 }, { 45, 89 } },
        { "PYE_LIM", { 0.5 }, { 45, 0 }, { 45, 0 } },   // one reading: the right meter rests
        { "TT_CL1B", { 0.5 }, { 45 }, { 45 } },
        { "ALT_RS124", { 0.5 }, { 0 }, { 45 } },   // waits for its first update
        { "HD_BG2", { 0.5 }, { 80 }, { 80 } },     // 160 frames: round (79.5)
        { "CHAND_LTD2", {}, { 0 }, { 0 } },
        { "DA_FET3", { 1.0 }, { 89, 0 }, { 89, 0 } },
        { "DA_COMP2", { 0.25, 0.75 }, { 22, 67 }, { 22, 67 } },
        { "GT_GLORY", { 0.5 }, { 45 }, { 45 } },
        { "GT_GLORY", {}, { 0 }, { 0 } },
        { "SPL_VIT", { 1.5, -1.0 }, { 179, 0 }, { 179, 0 } },
        { "STR_1660", { 0.5, 0.5 }, { 45, 45 }, { 45, 45 } },
        { "MA_VAMSTR", { 0.5 }, { 45, 0 }, { 45, 0 } },
        { "ETEC_DK", { 8.0, 15.0 }, { 4, 4 }, { 4, 4 } },   // segment masks: the highest lit bit
        { "ETEC_DK", { 16.0, 1.0 }, { 0, 1 }, { 0, 1 } },
        { "ETEC_DK", { 5.9, -3.0 }, { 3, 4 }, { 3, 4 } },   // -3 keeps its low bits set
        // The reading's own low bits, not a float's nor a saturated 32-bit value's.
        { "ETEC_DK", { 16777217.0, 4294967304.0 }, { 1, 4 }, { 1, 4 } },
        { "ETEC_DK", { -4294967295.0, 2147483650.0 }, { 1, 2 }, { 1, 2 } },
        { "OVER_3706", { 0, 1 }, { 0, 1 }, { 0, 1 } },
        { "OVER_3706", { 3, 5.9 }, { 2, 3 }, { 2, 3 } },
        { "OVER_3706", { 128, 255 }, { 8, 8 }, { 8, 8 } },
        { "OVER_3706", { 256 }, { 0, 0 }, { 0, 0 } },   // only the low eight bits count
        { "ELY_ALPHA", { 1, 3, 0.49, 0.5 }, { 0, 0, 0, 0 }, { 1, 2, 0, 1 } },   // not read when built
        { "ELY_ALPHA", { 32768, 65535, 1.7 }, { 0, 0, 0, 0 }, { 16, 16, 1, 0 } },
        { "ELY_ALPHA", { 65536, 2 }, { 0, 0, 0, 0 }, { 0, 2, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        ClientAudio::equip_info info;
        info.set_equip_id (5);
        info.set_model (c.code);
        // Follows the same pattern as the instance names elsewhere in these tests, a model code
        // with _1 after it, as in UA_LA2A_1.
        info.set_short_name ((juce::String (c.code) + "_1").toStdString());
        info.set_num_indicators ((int) c.readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        // The readings have to be in the unit before the panel is created, otherwise
        // framesAtConstruction could not tell a panel that reads them at once from one that waits.
        for (size_t i = 0; i < c.readings.size(); ++i)
            unit->setIndicatorValue ((int) i, c.readings[i]);

        auto panel = PanelFactory::create (sim.session(), unit);
        ASSERT_NE (panel, nullptr);
        // Walks the sheet afresh on each call and keeps only widgets that are Indicators, so
        // knobs, switches and other kinds of lamp do not shift the positions in the expected
        // lists.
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

// For the PU_EQP1A the offered sliders must be the first eight widgets of the sheet, the same
// objects in the same order. The WA_EQPWA stands as the contrast and must offer neither sliders
// nor buttons.
TEST_F (PanelTest, OnlyThePuEqp1aOffersItsKnobsToADualStrip)
{
    auto programEq = build ("PU_EQP1A");
    auto wa = build ("WA_EQPWA");
    ASSERT_NE (programEq, nullptr);
    ASSERT_NE (wa, nullptr);
    const auto sliders = programEq->getLinkSliders();
    ASSERT_EQ (sliders.size(), 8u);
    for (size_t i = 0; i < sliders.size(); ++i)
        EXPECT_EQ (sliders[i], &programEq->getSheet()->component (i));
    EXPECT_TRUE (wa->getLinkSliders().empty());
    EXPECT_TRUE (wa->getLinkButtons().empty());
}

// Needs neither panel nor session, so it is a plain TEST. Accepted are http and https addresses
// with a host, with or without a path and query. Refused are other schemes, a missing scheme or
// host, something that reads as a command option, and quotes, dollar signs, backticks, blanks,
// backslashes or line breaks even after a valid host.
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

namespace
{
// A browser opener of the test's own first on the search path: it writes the
// address it was given into a file and leaves.
class FakeBrowser
{
public:
    // The script writes to a .part file and then renames it within the same folder, so the file
    // called opened appears with its whole content at once; awaitAddress could otherwise read it
    // half written. The printf format adds no newline, which keeps the text equal to the address
    // passed. Line ends are forced to a bare newline because a carriage return would spoil the #!
    // line.
    FakeBrowser()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        const auto target = folder.getChildFile ("opened").getFullPathName();
        script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + target + ".part' && mv '" + target + ".part' '"
                                + target + "'\n",
                                false, false, "\n");
        // Without the execute permission a search of PATH would pass the script by. The folder
        // goes in front of the old PATH rather than replacing it, since the script itself still
        // has to find mv there.
        script.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeBrowser()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // Waits for the opener to have been given an address.
    juce::String awaitAddress()
    {
        // The final name, not the .part file: its existence is the signal that writing has
        // finished.
        const auto file = folder.getChildFile ("opened");
        pumpUntil ([&] { return file.existsAsFile(); }, rkw::test::failAfterMs);
        return file.loadFileAsString();
    }

    // True while this process has a child, running or defunct: an opener left
    // behind is one. Reaps a defunct one, so each case starts clean.
    static bool hasChild()
    {
        int status = 0;
        return ::waitpid (-1, &status, WNOHANG) >= 0;
    }

private:
    // Initialised before the constructor body runs, so this holds the PATH from before the change.
    // The fallback covers an environment without a PATH.
    juce::String previousPath { juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rkw-browser", "", false) };
};
}

// The help and maker buttons of real panels hand their setting's address to
// the browser opener, which is never left behind as a child of this process.
TEST_F (PanelTest, HelpAndBuyButtonsOpenTheirPageAndLeaveNoProcessBehind)
{
    struct Case
    {
        const char* code;
        const char* kind;
        const char* address;
    };
    for (const auto& c : { Case { "MA_VAMU", "product", "https://example.test/vamu/link-tips" },
                           Case { "IA_LH95", "maker", "https://example.test/lh95?buy=1" } })
    {
        SCOPED_TRACE (c.code);
        // Created inside the loop, ahead of the panel: the panel is gone before the opener's
        // folder is removed, and PATH is back to normal before the next case puts its own folder
        // in front.
        FakeBrowser browser;
        sim.session().getUserSettings().setValue (WebPageOpener::settingName (c.kind, c.code), c.address);
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        // The two panel classes name their button differently, so the cast picks the right getter.
        // A new row in the table needs a branch here as well; without one the pointer stays null
        // and the assertion stops the test.
        juce::Button* button = nullptr;
        if (auto* vamu = dynamic_cast<MA_VAMU*> (panel.get()))
            button = &vamu->getHelpButton();
        else if (auto* lh95 = dynamic_cast<IA_LH95*> (panel.get()))
            button = &lh95->getBuyButton();
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        EXPECT_EQ (browser.awaitAddress(), c.address);
        // Only meaningful after awaitAddress, because before the launch there would be no child to
        // find in any case.
        EXPECT_FALSE (FakeBrowser::hasChild()) << "the opener is not this process's child, nor defunct";
    }

    // Without an opener on the search path the click says so.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    // TemporaryFile serves here just to find an unused path, which is then made into an empty
    // directory. As the sole entry of PATH it leaves no command to be found, and open must return
    // false and log it once.
    const juce::TemporaryFile emptyFolder;
    emptyFolder.getFile().createDirectory();
    ::setenv ("PATH", emptyFolder.getFile().getFullPathName().toRawUTF8(), 1);
    rkw::test::LogLines log;
    EXPECT_FALSE (WebPageOpener::open ("https://example.test/"));
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    emptyFolder.getFile().deleteRecursively();
    EXPECT_EQ (log.countContaining ("web page, no browser could be started"), 1);
}

TEST_F (PanelTest, TheBuyButtonRefusesAnUnsafeAddressAndChangesNoParameter)
{
    // The model has no group of its own: any five parameters will do here.
    const auto& five = sim.session().instanceParams ("UA_LA2A_1");
    // Asserted before building, so that a change to the borrowed UA_LA2A group shows up here and
    // not as a puzzling failure of the LG_AR1 panel.
    ASSERT_EQ (five.size(), 5u);
    auto panel = PanelFactory::create ({ sim.session(), PanelInspector::makeUnit ("LG_AR1"), five, nullptr, nullptr });
    ASSERT_NE (panel, nullptr);
    auto* ar1 = dynamic_cast<LG_AR1*> (panel.get());
    ASSERT_NE (ar1, nullptr);

    sim.session().getUserSettings().setValue (WebPageOpener::settingName ("maker", "LG_AR1"), "https://x.test/$(id)");
    // Taken after the panel is built and before the click, so the comparison further down concerns
    // the click alone.
    std::vector<float> before;
    for (auto* p : five)
        before.push_back (p->getValue());
    rkw::test::LogLines log;
    ar1->getBuyButton().triggerClick();
    // The click arrives through the message loop, and the log line is the sign that it has been
    // handled. Comparing the parameters earlier would prove nothing.
    ASSERT_TRUE (pumpUntil ([&] { return log.countContaining ("web page, address refused") == 1; }, 2000));
    for (size_t i = 0; i < five.size(); ++i)
        EXPECT_EQ (five[i]->getValue(), before[i]);
    EXPECT_EQ (ar1->getBuyButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF610000));
    // The last child is the frontmost one, so no other widget of the panel can cover the button.
    EXPECT_EQ (panel->getIndexOfChildComponent (&ar1->getBuyButton()), panel->getNumChildComponents() - 1)
        << "added last";
}

// Each group ties a three-position switch to two lamps: position 0 lights cut, 1 lights neither, 2
// lights boost. Group 0 is Low L and group 4 its partner Low R; group 3 is tried on its own before
// any linking is switched on.
TEST_F (PanelTest, MaMapaLampsShowTheirBoostCutSwitchAndFollowTheLinkedSide)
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
    // Going to 0 first makes the step to 2 a real change wherever the switch started. A JUCE
    // slider set to the value it already has sends no notification, and the partner would then
    // never be moved.
    groups[0].boostCut->setValue (0.0, juce::sendNotificationSync);
    groups[0].boostCut->setValue (2.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return groups[4].boostCut->getValue() == 2.0; }, 3000)) << "Low L moves Low R";
    // No pumping for this side: its notification was synchronous, so the lamps have already been
    // updated when setValue returns.
    EXPECT_TRUE (groups[0].boost->getState());
    // The partner's change is announced through the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return groups[4].boost->getState(); }, 3000)) << "the linked side relights its lamps too";
    EXPECT_FALSE (groups[4].cut->getState());
}

TEST_F (PanelTest, MaVamuLinksItsSidesButNeverTheLinkOrDualInput)
{
    auto panel = build ("MA_VAMU");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // widgetForControl answers -1 for a control without a widget. The casts to size_t in these
    // tests would turn that into a huge position, so they may be used for bound controls only.
    EXPECT_EQ (sheet.widgetForControl (8), -1) << "parameter 8 has no control";
    EXPECT_EQ (panel->getSliderLinks().size(), 4u);
    EXPECT_EQ (panel->getButtonLinks().size(), 2u);
    // Both ends of every pair are compared by address, so the control is caught whether it was
    // entered as the source or as the partner.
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

// Ties three things together for one knob: control 6 sits at the expected spot, and its parameter
// ID leads to the parameter called HPF Freq. The loop then checks for four modules that the nth
// offered slider carries the parameter of control n, since a dual strip pairs by place in the
// list.
TEST_F (PanelTest, EqualiserModulesBindByNameAndOfferEveryKnobInIndexOrder)
{
    auto panel = build ("NEVE_1064");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    auto& hpf = sheet.get<SliderCustom> ((size_t) sheet.widgetForControl (6));
    EXPECT_EQ (sheet.widget ((size_t) sheet.widgetForControl (6)).component->getPosition(), juce::Point<int> (157, 26));
    auto* parameter = sim.session().getParameterStore().getParameter (hpf.getParamID());
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (100), "NEVE_1064_1: HPF Freq");

    struct Case
    {
        const char* code;
        size_t knobs;
    };
    for (const auto& c : { Case { "NEVE_1057", 7 }, Case { "NEVE_1058", 5 }, Case { "NEVE_1064", 7 }, Case { "NEVE_2057", 5 } })
    {
        SCOPED_TRACE (c.code);
        auto p = build (c.code);
        ASSERT_NE (p, nullptr);
        const auto sliders = p->getLinkSliders();
        ASSERT_EQ (sliders.size(), c.knobs);
        for (size_t i = 0; i < c.knobs; ++i)
            EXPECT_EQ (dynamic_cast<SliderCustom*> (sliders[i])->getParamID(),
                       dynamic_cast<SliderCustom&> (p->getSheet()->component ((size_t) p->getSheet()->widgetForControl ((int) i))).getParamID());
        EXPECT_TRUE (p->getLinkButtons().empty());
    }
}

// Positions 3 and 8 in the sheet are the two ratio knobs. An empty list of button pairs is what
// keeps the unit's own link switch out of the panel's linking.
TEST_F (PanelTest, PyeLimitersSidesFollowButItsOwnLinkSwitchStaysAlone)
{
    auto panel = build ("PYE_LIM");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    EXPECT_EQ (panel->getSliderLinks().size(), 4u);
    EXPECT_TRUE (panel->getButtonLinks().empty());
    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& ratioLeft = sheet.get<juce::Slider> (3);
    auto& ratioRight = sheet.get<juce::Slider> (8);
    ratioLeft.setValue (3.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return ratioRight.getValue() == 3.0; }, 3000));
}

TEST_F (PanelTest, LinkListsOfOneChannelCompressorsPairControlByControl)
{
    struct Case
    {
        const char* code;
        // Control indices in the order in which the panel must offer them; both the length and the
        // order are compared.
        std::vector<int> sliders, buttons;
    };
    const Case cases[] = {
        { "HD_BG2", { 0, 3, 6 }, { 1, 2, 4, 5, 7 } },
        { "ALT_RS124", { 0, 1, 2 }, {} },
        { "CHAND_LTD2", { 2, 3, 4, 5 }, { 0, 1 } },
        { "ALT_1567A", {}, {} },
        { "IA_LH95", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        const auto sliders = panel->getLinkSliders();
        const auto buttons = panel->getLinkButtons();
        ASSERT_EQ (sliders.size(), c.sliders.size());
        ASSERT_EQ (buttons.size(), c.buttons.size());
        for (size_t i = 0; i < sliders.size(); ++i)
            EXPECT_EQ (sliders[i], &sheet.component ((size_t) sheet.widgetForControl (c.sliders[i])));
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ (buttons[i], &sheet.component ((size_t) sheet.widgetForControl (c.buttons[i])));
        // A one-channel panel has no second side to pair with inside itself. IA_LH95 is let
        // through because it does pair its own controls, as the next test shows with 4 and 10.
        EXPECT_TRUE (panel->getSliderLinks().empty() || juce::String (c.code) == "IA_LH95");
    }
}

TEST_F (PanelTest, TwoChannelCompressorsTieTheirSidesButNotTheirMiddleControls)
{
    struct Case
    {
        const char* code;
        // Left is simply the control the test moves and right the one expected to follow. Some
        // rows swap the real sides, as 8 and 6 for DA_FET3, to show that links work from the right
        // side too.
        int left, right;       // a pair that follows
        std::vector<int> alone;
    };
    const Case cases[] = {
        { "DA_FET3", 0, 9, { 7 } },
        { "DA_FET3", 8, 6, { 7 } },      // the right meter control moves the left one
        { "DA_COMP2", 1, 8, { 5, 6 } },
        { "IA_LH95", 4, 10, {} },
        { "DANG_BAX", 2, 3, { 0, 1, 6, 7 } },   // shared selectors follow nothing
        { "DUNM_TRANS", 0, 1, {} },
        { "STR_1660", 3, 6, {} },
        { "STR_1660", 9, 0, {} },   // the right side moves the left too
        { "MA_VAMSTR", 10, 4, { 7 } },   // pairs by name: "Output R" moves "Output L"
        { "ETEC_DK", 4, 1, {} },
        { "DUNM_CON", 8, 10, {} },
        { "ELY_ALPHA", 42, 18, { 21, 22, 23 } },   // "Ratio Right" moves "Ratio Left"; the shared switches stay
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        panel->setLinkMode (EquipComp::linkAbsolute);
        auto& moved = sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (c.left));
        auto& partner = sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (c.right));
        // Picks the far end of the range, or the near end if the knob already stands at the far
        // one, so that setValue is a real change and sends its notification.
        const double target = moved.getValue() == moved.getMaximum() ? moved.getMinimum() : moved.getMaximum();
        moved.setValue (target, juce::sendNotificationSync);
        EXPECT_TRUE (pumpUntil ([&] { return partner.getValue() == target; }, 3000));
        for (int control : c.alone)
            for (auto& link : panel->getSliderLinks())
                EXPECT_TRUE (link.a != &sheet.component ((size_t) sheet.widgetForControl (control))
                             && link.b != &sheet.component ((size_t) sheet.widgetForControl (control)));
    }
}

// A control's place among the panel's children depends on when it was added, and a higher index
// lies nearer the front. On SPL_VIT the shared switches 2, 9 and 10 must therefore come after knob
// 14.
TEST_F (PanelTest, SharedSwitchesLieAboveTheKnobsAddedBeforeThem)
{
    auto panel = build ("SPL_VIT");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    const auto z = [&] (int control) {
        return panel->getIndexOfChildComponent (&sheet.component ((size_t) sheet.widgetForControl (control)));
    };
    for (int sharedSwitch : { 2, 9, 10 })
        EXPECT_GT (z (sharedSwitch), z (14)) << sharedSwitch;
    EXPECT_LT (z (14), z (2));
    auto strohm = build ("STR_1660");
    ASSERT_NE (strohm, nullptr);
    const auto& s2 = *strohm->getSheet();
    EXPECT_LT (strohm->getIndexOfChildComponent (&s2.component ((size_t) s2.widgetForControl (11))),
               strohm->getIndexOfChildComponent (&s2.component ((size_t) s2.widgetForControl (6))))
        << "the right side's outer column goes in first";
}

// The button counterpart of the knob test above. Instead of searching the link lists for the lone
// switches, it moves one button of a pair and checks that the lone ones keep their states.
TEST_F (PanelTest, ButtonPairsFollowAndInsertSwitchesStayAlone)
{
    struct Case
    {
        const char* code;
        int left, right;
        std::vector<int> alone;
    };
    const Case cases[] = {
        { "MA_VAMSTR", 6, 9, { 8 } },        // "Mid Side In" moves "Mid Side Out"; "link" stays
        { "DUNM_CON", 7, 9, { 4, 5, 6 } },   // the insert switches follow nothing
        { "ELY_ALPHA", 9, 33, { 21, 22, 23 } },  // "Attack Auto Left" moves its twin
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        panel->setLinkMode (EquipComp::linkAbsolute);
        auto& moved = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (c.left));
        auto& partner = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (c.right));
        // Recorded by position alongside c.alone, before anything moves. The check comes after the
        // posted messages have run, because a wrongly linked switch might otherwise change just
        // after it was looked at.
        std::vector<bool> aloneBefore;
        for (int control : c.alone)
            aloneBefore.push_back (sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control)).getToggleState());
        moved.setToggleState (! moved.getToggleState(), juce::sendNotificationSync);
        EXPECT_TRUE (pumpUntil ([&] { return partner.getToggleState() == moved.getToggleState(); }, 3000));
        // What was posted for the change has run; the lone switches kept their state.
        EXPECT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
        for (size_t i = 0; i < c.alone.size(); ++i)
            EXPECT_EQ (sheet.get<juce::Button> ((size_t) sheet.widgetForControl (c.alone[i])).getToggleState(), aloneBefore[i]);
    }
}

// Six lamps follow the first 25 widgets of the sheet, two for each of the switches 20, 21 and 22.
// The first of a pair shows on, the second off. They are moved in turn by a click, by the link and
// by the host.
TEST_F (PanelTest, Neve33609LampsMirrorTheirSwitchesWhateverMovesThem)
{
    auto panel = build ("NEVE_33609N");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    const auto lamp = [&] (size_t n) { return sheet.get<Indicator> (25 + n).getCurrentFrame(); };
    const auto control = [&] (int c) -> juce::Button& { return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (c)); };
    // Frames are 0 for dark and 1 for lit, so a sum of 1 means exactly one of the two is lit; both
    // dark gives 0 and both lit gives 2.
    const auto exactlyOneLitPerPair = [&] {
        for (size_t pair = 0; pair < 3; ++pair)
            if (lamp (2 * pair) + lamp (2 * pair + 1) != 1)
                return false;
        return true;
    };
    EXPECT_TRUE (exactlyOneLitPerPair());

    // The unit's readings 2..7 never reach the lamps.
    panel->getEquip()->setIndicatorValue (2, 1.0);
    panel->updateMeters();
    EXPECT_TRUE (exactlyOneLitPerPair());

    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& bypassL = control (20);
    const bool on = ! bypassL.getToggleState();
    bypassL.setToggleState (on, juce::sendNotificationSync);
    EXPECT_EQ (lamp (0), on ? 1 : 0);
    EXPECT_EQ (lamp (1), on ? 0 : 1);
    // The right bypass follows through the link, and its lamps with it.
    EXPECT_TRUE (pumpUntil ([&] { return control (21).getToggleState() == on && lamp (2) == (on ? 1 : 0); }, 3000));
    EXPECT_EQ (lamp (3), on ? 0 : 1);

    // Host automation drives the lamps as a click would.
    auto* stereo = sim.session().getParameterStore().getParameter (
        dynamic_cast<SwitchCustom&> (control (22)).getParamID());
    ASSERT_NE (stereo, nullptr);
    // The opposite of the present state, so that the host's change is a real one. Both lamps are
    // awaited together, since the switch follows the parameter through the message loop.
    const bool stereoOn = ! control (22).getToggleState();
    stereo->setValueNotifyingHost (stereoOn ? 1.0f : 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return lamp (4) == (stereoOn ? 1 : 0) && lamp (5) == (stereoOn ? 0 : 1); }, 3000));
}

TEST_F (PanelTest, TheEngageLampShowsTheEngageSwitchFromTheStart)
{
    auto panel = build ("OVER_3706");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    auto& engage = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (0));
    auto& nonLinear = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (1));
    auto& lamp = sheet.get<LED> (8);
    // Compared before anything is touched, so a lamp that only reacts to changes would fail here
    // if the switch starts out on.
    EXPECT_EQ (lamp.getState(), engage.getToggleState());
    // Two flips cover both directions, on and off, and leave the switch where it began.
    for (int i = 0; i < 2; ++i)
    {
        engage.setToggleState (! engage.getToggleState(), juce::sendNotificationSync);
        EXPECT_EQ (lamp.getState(), engage.getToggleState());
    }
    const bool before = lamp.getState();
    nonLinear.setToggleState (! nonLinear.getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (lamp.getState(), before) << "Non Linear has no lamp";
}
