/*
 * Prepares the test process for drawing JUCE components and supplies helpers that draw, inspect
 * and click them. Two namespace-scope objects work during static initialisation: one creates X11
 * atoms, the other registers a gtest environment that points RACKWEAVE_SHARED_DATA at the
 * generated pack before the first test runs. ScopedSharedData later swaps the same variable for
 * the length of a scope, so that variable is state the whole process shares. Pictures flow from
 * render into frameAt, isBlank or savePicture.
 */
#include "PanelTestSupport.h"

#include "FrameCode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>

namespace rkw::test
{
namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout kitLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "knob", 1 }, "kit: knob",
                                                             juce::NormalisableRange<float> (0.0f, 10.0f), 0.0f));
    // Same range as "knob" but with an interval of 1, so it has eleven legal values, 0 to 10,
    // where "knob" is continuous.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "stepped", 1 }, "kit: stepped",
                                                             juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "steps", 1 }, "kit: steps", 0, 2, 0));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "switch4", 1 }, "kit: switch4", 0, 3, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "button", 1 }, "kit: button", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "choice", 1 }, "kit: choice",
                                                              juce::StringArray { "A", "B", "C" }, 0));
    return layout;
}

// Without a window manager Xvfb lacks the window-manager atoms that JUCE sets on
// every desktop window (it would set them as atom 0 and X aborts the process):
// create them before JUCE first talks to the display, and keep this connection
// open so the server keeps them.
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);
        // Without a reachable display there is nothing to prepare, and the constructor must not
        // fail: it runs before main.
        if (display == nullptr)
            return;
        // Passing False for only_if_exists makes the server create a missing atom instead of
        // answering None.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                            "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS",
                            "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }
    ::Display* display = nullptr;
};
const WindowManagerAtoms windowManagerAtoms;

// Every test draws from the generated pack unless it says otherwise.
struct PackEnvironment : ::testing::Environment
{
    void SetUp() override { ::setenv ("RACKWEAVE_SHARED_DATA", RKW_PACK_SHARED_DATA, 1); }
};
// gtest takes ownership of the environment, hence the bare new. The pointer exists only so that
// its initialiser performs the registration before main reaches RUN_ALL_TESTS.
const auto* const packEnvironment = ::testing::AddGlobalTestEnvironment (new PackEnvironment);
}

KitProcessor::KitProcessor()
    : PassThroughProcessor ("kit", BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())),
      store (*this, nullptr, "KIT", kitLayout())
{
}

juce::Image render (juce::Component& c)
{
    // A component without a size still gets a 1 x 1 picture, because a JUCE image needs at least
    // one pixel each way. The final true clears it to transparent, which isBlank relies on.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

std::optional<int> frameAt (const juce::Image& image, int x, int y)
{
    if (! image.isValid() || x >= image.getWidth() || y >= image.getHeight())
        return std::nullopt;
    return rkw::imagepack::FrameCode::decode (image.getPixelAt (x, y).getARGB());
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

void savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (RKW_TEST_PICTURES);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so a picture from an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT leaves only this function; the calling test records the failure and carries
    // on.
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

juce::MouseEvent mouseEventFor (juce::Component& c, juce::ModifierKeys mods)
{
    // The position is relative to c, and the press position and time equal the event's own, so it
    // reads as a single click without a drag.
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, centre, now, 1, false);
}

ScopedSharedData::ScopedSharedData (const juce::String& folder)
{
    // Copied before setenv runs, since that call may invalidate the pointer getenv returned.
    if (const char* p = std::getenv ("RACKWEAVE_SHARED_DATA"))
        previous = p;
    ::setenv ("RACKWEAVE_SHARED_DATA", folder.toRawUTF8(), 1);
}

// Puts back the value found at construction, so nested instances must end in reverse order, as
// scoped objects do.
ScopedSharedData::~ScopedSharedData()
{
    ::setenv ("RACKWEAVE_SHARED_DATA", previous.toRawUTF8(), 1);
}

juce::String packSharedData()
{
    return RKW_PACK_SHARED_DATA;
}

juce::Component* findByComponentID (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findByComponentID (*child, id))
            return found;
    // A tabbed area holds only its current page as a child.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&root))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() != tabs)
                if (auto* found = findByComponentID (*page, id))
                    return found;
    return nullptr;
}
}
