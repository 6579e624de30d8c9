/*
 * Drives a channel slot and the play head by calling their handlers directly. Slot joins a
 * ChannelComp to lambdas that write each callback into one string list, so a joined string shows
 * which callbacks ran, in which order and with what values. Each block builds its own Slot, which
 * keeps earlier calls out of the comparison. The play head test paints into an image and reads
 * single pixels back.
 */
#include "ChannelComp.h"
#include "PlayheadComp.h"

#include <gtest/gtest.h>

namespace
{
// Passes one point as both current and press position, so the event itself reports no travelled
// distance. A drag shows only against the x of the earlier mouseDown.
juce::MouseEvent mouseAt (juce::Component& c, int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at ((float) x, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                             &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

struct Slot
{
    // 3 is the one-based number shown in the label; the callbacks report the zero-based index 2.
    ChannelComp slot { 3 };
    juce::StringArray calls;

    Slot()
    {
        slot.setSize (450, 40);
        slot.onClicked = [this] { calls.add ("clicked"); };
        slot.onPositionClicked = [this] (float p) { calls.add ("position " + juce::String (p, 2)); };
        slot.onLoopDragged = [this] (float a, float b) { calls.add ("drag " + juce::String (a, 2) + "-" + juce::String (b, 2)); };
        slot.onLoopSet = [this] (float a, float b) { calls.add ("loop " + juce::String (a, 2) + "-" + juce::String (b, 2)); };
        slot.onFileDropped = [this] (int i, const juce::String& p) { calls.add ("dropped " + juce::String (i) + " " + p); };
        slot.onClear = [this] (int i) { calls.add ("clear " + juce::String (i)); };
    }

    // Press at a, move to b, release there; positions as x.
    void gesture (int a, int b)
    {
        slot.mouseDown (mouseAt (slot, a));
        slot.mouseDrag (mouseAt (slot, b));
        slot.mouseUp (mouseAt (slot, b));
    }
};
}

TEST (ChannelSlot, PressesAndDragsBecomePositionsAndLoops)
{
    {
        Slot s;   // waveform 400 wide from x 50
        // A position is (x - 50) / 400, so 250 gives 0.50. Five pixels of travel still count as a
        // click, six start a drag.
        s.gesture (250, 255);
        EXPECT_EQ (s.calls.joinIntoString ("|"), "clicked|position 0.50");
    }
    {
        Slot s;
        s.gesture (250, 256);
        EXPECT_TRUE (s.calls.joinIntoString ("|").startsWith ("clicked|position 0.50|drag 0.50-0.51"));
    }
    {
        Slot s;
        s.gesture (250, 258);
        EXPECT_EQ (s.calls.joinIntoString ("|"), "clicked|position 0.50|drag 0.50-0.52|loop 0.50-0.52");
    }
    {
        Slot s;
        // Dragging leftwards from 0.80 to 0.30 still reports the ends in rising order.
        s.gesture (370, 170);
        EXPECT_EQ (s.calls.joinIntoString ("|"), "clicked|position 0.80|drag 0.30-0.80|loop 0.30-0.80");
    }
    {
        Slot s;
        s.slot.mouseDown (mouseAt (s.slot, 10));
        // Unclamped, 10 would give -0.1 and 900 would give 2.125; both are held to the range 0 to
        // 1.
        s.slot.mouseDown (mouseAt (s.slot, 900));
        EXPECT_EQ (s.calls.joinIntoString ("|"), "clicked|position 0.00|clicked|position 1.00");
    }
}

TEST (ChannelSlot, DropsAndClearReportTheChannelIndex)
{
    Slot s;
    EXPECT_EQ (s.slot.label.getText(), "Ch 3:");
    juce::DragAndDropTarget::SourceDetails details (juce::String ("Songs/mix.wav"), nullptr, {});
    EXPECT_TRUE (s.slot.isInterestedInDragSource (details));
    EXPECT_FALSE (s.slot.isInterestedInDragSource ({ juce::var(), nullptr, {} }));
    s.slot.itemDragEnter (details);
    EXPECT_TRUE (s.slot.dragOver);
    s.slot.itemDropped (details);
    EXPECT_FALSE (s.slot.dragOver);
    s.slot.handleMenuResult (1);
    // JUCE gives 0 for a menu dismissed without a choice, so this must clear nothing.
    s.slot.handleMenuResult (0);
    EXPECT_EQ (s.calls.joinIntoString ("|"), "dropped 2 Songs/mix.wav|clear 2");
}

TEST (ChannelSlot, NamesAreThePartAfterTheLastSlash)
{
    EXPECT_EQ (ChannelComp::displayName ("Bounces/mix.wav"), "mix.wav");
    EXPECT_EQ (ChannelComp::displayName ("mix.wav"), "mix.wav");
    EXPECT_EQ (ChannelComp::displayName ("Songs/"), "Songs/");
    ChannelComp narrow (1);
    narrow.setSize (50, 40);
    EXPECT_TRUE (narrow.getWaveformArea().isEmpty());
}

TEST (Playhead, DrawsAtItsPositionAndALoopOnlyWhenItHasLength)
{
    PlayheadComp head;
    head.leftMargin = 50;
    head.setSize (450, 200);
    head.setPlayhead (0.25f);
    juce::Image image (juce::Image::ARGB, 450, 200, true);
    {
        juce::Graphics g (image);
        // Replaces 0.25, whose line would stand at 400 x 0.25 + 50 = 150; that pixel must stay
        // empty.
        head.setPlayhead (0.5f);
        head.paint (g);
    }
    EXPECT_GT (image.getPixelAt (250, 100).getAlpha(), 0) << "the line at 400 x 0.5 + 50";
    EXPECT_EQ (image.getPixelAt (150, 100).getAlpha(), 0);
    head.setLoop (0.3f, 0.3f);
    EXPECT_FALSE (head.hasLoop());
    head.setLoop (0.25f, 0.75f);
    EXPECT_TRUE (head.hasLoop());
}
