/*
 * Tests where the program's window is placed, what it shows and in which order it is taken down.
 * Placement is checked as plain arithmetic through placementFor, without opening a window. The
 * other test runs a real window on the dummy audio device, closes it and reads the settings it
 * left behind, then opens a second one from them. It needs a display, and the X error handler has
 * to be in place before the first window opens.
 */
#include "CountingProcessor.h"
#include "DataPaths.h"
#include "MessagePump.h"
#include "RackweaveApp.h"
#include "RackweaveWindow.h"
#include "XErrors.h"

#include <gtest/gtest.h>

using rkw::test::CountingProcessor;
using rkw::test::pumpUntil;

namespace
{
struct WindowTest : ::testing::Test
{
    void SetUp() override
    {
        setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
        rkw::test::handleXErrorsAsTheProgramDoes();
        CountingProcessor::resetCounters();
        // Removes what an earlier run stored, since the window test opens this same default file.
        RackweaveApp::settingsOptions().getDefaultFile().deleteFile();
    }
    void TearDown() override { unsetenv ("RACKWEAVE_DUMMY_AUDIO"); }

    std::unique_ptr<RackweaveWindow> openWindow (juce::PropertySet* settings)
    {
        return std::make_unique<RackweaveWindow> ("Rackweave", juce::Colours::darkgrey, settings, juce::String(),
                                                  RackweaveApp::channelConfigurations());
    }

    static juce::Rectangle<int> primaryArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }
};

void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (RKW_TEST_PICTURES);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream writes on at the end of an existing file, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
}

TEST_F (WindowTest, AStoredPositionIsKeptOnTheScreenAndAMissingOneCentres)
{
    const auto area = primaryArea();
    const int w = 400, h = 300;
    struct Case
    {
        int x, y;
        int expectX, expectY;
    };
    // On an area of 1920 x 1080 at 0, 0 this gives 960 - 200 = 760, and 540 - 150 = 390 for y.
    const int centreX = area.getX() + area.getWidth() / 2 - w / 2;
    const int centreY = area.getY() + area.getHeight() / 2 - h / 2;
    // A negative value in either coordinate counts as not stored and centres both. A place too far
    // right or down is moved back until the window's edge meets the area's: 100 from the right
    // edge becomes 400 from it.
    const Case cases[] = {
        { 100, 120, 100, 120 },
        { area.getRight() - 100, 50, area.getRight() - w, 50 },      // pulled left onto the screen
        { -100, 50, centreX, centreY },                              // only y stored: centred
        { 50, -100, centreX, centreY },
        { -100, -100, centreX, centreY },
        { area.getRight() + 5000, area.getBottom() + 5000, area.getRight() - w, area.getBottom() - h },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        const auto p = RackweaveWindow::placementFor (c.x, c.y, w, h);
        EXPECT_EQ (p.x, c.expectX);
        EXPECT_EQ (p.y, c.expectY);
    }
    // A window wider than the area keeps its left edge at the area's.
    EXPECT_EQ (RackweaveWindow::placementFor (area.getX() + 30, 10, area.getWidth() + 200, h).x, area.getX());
}

TEST_F (WindowTest, TheWindowShowsTheEditorStoresItsPlaceAndTearsDownEditorFirst)
{
    juce::PropertiesFile settings (RackweaveApp::settingsOptions());
    settings.setValue ("windowX", 140);
    settings.setValue ("windowY", 160);
    {
        auto window = openWindow (&settings);
        window->setVisible (true);
        auto* holder = window->getPluginHolder();
        ASSERT_NE (holder, nullptr);
        ASSERT_NE (holder->processor->getActiveEditor(), nullptr) << "the content is the processor's editor";
        EXPECT_EQ (window->getX(), 140);
        EXPECT_EQ (window->getY(), 160);
        EXPECT_EQ (window->getOutputDeviceButton().getButtonText(), "Output Device...");
        EXPECT_EQ (window->getOutputDeviceButton().getParentComponent(), window.get());
        ASSERT_TRUE (pumpUntil ([] { return CountingProcessor::blocks.load() > 0; }, 10000));
        holder->savePluginState();
        // Moved after the state was saved, so the 210 and 230 found at the end can only have been
        // stored later than that call.
        window->setTopLeftPosition (210, 230);
        pumpUntil ([&] { return window->getX() == 210; }, 2000);

        juce::Image shot (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        {
            juce::Graphics g (shot);
            window->paintEntireComponent (g, true);
        }
        savePicture (shot, "standalone-window");
    }
    // The counters are static and can still be read now that window and processor are gone.
    EXPECT_FALSE (CountingProcessor::deletedBeforeEditor.load()) << "the editor goes before its processor";
    EXPECT_EQ (CountingProcessor::alive.load(), 0);
    for (auto* key : { "windowX", "windowY", "audioSetup", "shouldMuteInput", "filterState" })
        EXPECT_TRUE (settings.containsKey (key)) << key;
    EXPECT_EQ (settings.getIntValue ("windowX"), 210);
    EXPECT_EQ (settings.getIntValue ("windowY"), 230);

    auto again = openWindow (&settings);
    EXPECT_EQ (again->getX(), 210) << "a restart comes back where the window was";
    EXPECT_EQ (again->getY(), 230);
}
