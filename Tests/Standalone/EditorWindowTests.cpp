// The standalone program's window around the deliverables' editor, which has
// one size: whoever asks the window for another, it keeps the editor's.
#include "MainEditor.h"
#include "MainProcessor.h"
#include "MessagePump.h"
#include "RackweaveApp.h"
#include "RackweaveWindow.h"
#include "TestPictures.h"
#include "XErrors.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The first argument is left empty. The second builds the editor from the processor and its
    // session, which gives the window a real MainEditor to hold.
    return new MainProcessor ({}, [] (MainProcessor& processor, rkw::Session& session) -> juce::AudioProcessorEditor* {
        return new MainEditor (processor, session);
    });
}

namespace
{
// The window's size as the X server has it, asked on a connection of our own.
juce::Rectangle<int> serverSize (Display* display, ::Window window)
{
    ::Window root;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // The call waits for the server's answer. Only width and height are used; the other variables
    // are there because Xlib writes to them.
    XGetGeometry (display, window, &root, &x, &y, &w, &h, &border, &depth);
    return { (int) w, (int) h };
}
}

TEST (StandaloneEditorWindow, AResizeRequestLeavesTheWindowAtTheEditorsSize)
{
    setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
    // Installed before the window makes its first X calls, so that errors are handled from the
    // start.
    rkw::test::handleXErrorsAsTheProgramDoes();
    // The settings object reads its file when it is created, so the file of an earlier run has to
    // be deleted before that.
    RackweaveApp::settingsOptions().getDefaultFile().deleteFile();
    juce::PropertiesFile settings (RackweaveApp::settingsOptions());
    {
        // The window lives in an inner scope: it is destroyed before the settings it points to and
        // before the environment variable is removed.
        RackweaveWindow window ("Rackweave", juce::Colours::darkgrey, &settings, juce::String(),
                                RackweaveApp::channelConfigurations());
        window.setVisible (true);
        auto* editor = window.getPluginHolder()->processor->getActiveEditor();
        ASSERT_NE (dynamic_cast<MainEditor*> (editor), nullptr);
        ASSERT_NE (window.getPeer(), nullptr);
        // Copied before any request, so position and size can be compared after each one.
        const auto editorBounds = editor->getBounds();
        ASSERT_EQ (editorBounds.getWidth(), MainEditor::editorWidth);
        ASSERT_EQ (editorBounds.getHeight(), MainEditor::editorHeight);
        // The size the window must come back to in each case, already equal to what it says it
        // needs for the editor.
        const auto held = window.getLocalBounds();
        EXPECT_EQ (held, window.getSizeToHoldEditor());

        Display* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // JUCE gives the native handle as a pointer, while X11 uses a number, so it is converted
        // through an integer of pointer size.
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        // The window is up and has settled before anyone asks for a new size.
        ASSERT_TRUE (rkw::test::pumpUntil ([&] { return window.isShowing() && serverSize (display, handle) == held; },
                                           rkw::test::failAfterMs));
        // Messages left from opening the window are run first, so they cannot be taken for the
        // answer to a request.
        ASSERT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));

        struct Case
        {
            const char* name;
            std::function<void()> request;
        };
        // XSync returns after the server has handled the resize. Without it the wait below could
        // see the old size, which is also the expected one, and pass before anything happened.
        const Case cases[] = {
            // As a window manager or a tool resizes a window: the X server takes it at once.
            { "larger from outside", [&] { XResizeWindow (display, handle, 1500, 1100); XSync (display, False); } },
            { "smaller from outside", [&] { XResizeWindow (display, handle, 700, 500); XSync (display, False); } },
            { "larger from inside", [&] { window.setSize (1500, 1100); } },
            { "through the constrainer", [&] { window.setBoundsConstrained (window.getBounds().withSize (800, 600)); } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.request();
            // The server and the component learn of a change at different times, so both must have
            // the held size in the same look.
            EXPECT_TRUE (rkw::test::pumpUntil (
                [&] { return serverSize (display, handle) == held && window.getLocalBounds() == held; }, rkw::test::failAfterMs))
                << "the server has " << serverSize (display, handle).toString() << ", the window "
                << window.getLocalBounds().toString();
            // The editor must not have moved or been resized, even when the window went back to
            // its size.
            EXPECT_EQ (editor->getBounds(), editorBounds);
        }
        XCloseDisplay (display);

        juce::Image shot (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (shot);
            window.paintEntireComponent (g, true);
        }
        rkw::test::writePicture (shot, juce::File (RKW_TEST_PICTURES), "standalone-window-after-resize-requests");
    }
    unsetenv ("RACKWEAVE_DUMMY_AUDIO");
}
