/*
 * Google Test cases for the film-strip sliders and switches, the text and radio buttons and the
 * combo box. The bound controls take their parameter from the store of a KitProcessor built afresh
 * in each test. The picture tests set a value or state, render the control into an image and read
 * back with frameAt which frame was drawn, so drawing is checked by pixels as well as by the
 * computed index. The binding tests go both ways: from control to parameter, which needs the
 * message pump where the notification is asynchronous, and from parameter to control.
 */
#include "ComboBoxCustom.h"
#include "MessagePump.h"
#include "PanelTestSupport.h"
#include "RadioButton.h"
#include "SliderContinuous.h"
#include "SliderDiscrete.h"
#include "SliderTextBox.h"
#include "SwitchCustom.h"
#include "SwitchDiscrete.h"
#include "TextButtonCustom.h"

#include <gtest/gtest.h>

using namespace rkw::test;

namespace
{
// Gives the control the size of one frame, so the picture is drawn unscaled. The floor of 1 keeps
// the control from being empty when its frame size is 0.
template <typename Control>
void sizeToFrame (Control& c)
{
    c.setSize (juce::jmax (1, c.getFrameWidth()), juce::jmax (1, c.getFrameHeight()));
}

// Plays the host: keeps the name of each parameter that is announced as changed, in order and with
// repeats, so a test can compare the whole sequence at once.
struct HostNotifications : juce::AudioProcessorListener
{
    juce::StringArray changed;
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        // The index counts through the processor's own parameter list; names are cut at 100
        // characters.
        changed.add (p->getParameters()[index]->getName (100));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
}

TEST (SliderContinuous, ShowsTheFrameOfTheValueAcrossTheRange)
{
    KitProcessor processor;
    SliderContinuous knob (processor.store, "knob", kit::knob, 90);
    ASSERT_EQ (knob.getFrameWidth(), 48);
    ASSERT_EQ (knob.getFrameHeight(), 48);
    sizeToFrame (knob);

    struct Case { double value; int frame; };
    // 5 gives 44.5, which rounds away from zero.
    for (auto c : { Case { 0.0, 0 }, Case { 10.0, 89 }, Case { 5.0, 45 }, Case { 2.5, 22 }, Case { 0.05, 0 }, Case { 9.99, 89 } })
    {
        // Set silently: the frame has to follow the slider's own value, not a round trip through
        // the parameter.
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame) << c.value;
        EXPECT_EQ (frameAt (render (knob)), c.frame) << c.value;
    }
}

TEST (SliderContinuous, PlacesTheFrameByTheTextBoxPosition)
{
    KitProcessor processor;
    SliderContinuous knob (processor.store, "knob", kit::knob, 90);
    knob.setValue (10.0, juce::dontSendNotification);
    knob.setSize (100, 100);

    // x and y are where the frame's top left corner must land in the 100 x 100 knob. With the 30 x
    // 15 box on the left the frame starts at 30 plus a gap of 10; with the box above, it starts at
    // 15 plus 10. Above and below also centre the 48-pixel frame, at 26.
    struct Case { juce::Slider::TextEntryBoxPosition position; int x, y; };
    const Case cases[] = {
        { juce::Slider::NoTextBox, 0, 0 },
        { juce::Slider::TextBoxRight, 0, 0 },
        { juce::Slider::TextBoxLeft, 30 + 10, 0 },
        { juce::Slider::TextBoxAbove, (100 - 48) / 2, 15 + 10 },
        { juce::Slider::TextBoxBelow, (100 - 48) / 2, 0 },
    };
    for (auto& c : cases)
    {
        knob.setTextBoxStyle (c.position, false, 30, 15);
        auto image = render (knob);
        EXPECT_EQ (frameAt (image, c.x, c.y), 89) << c.position;
    }
}

TEST (SliderContinuous, ARangeOfZeroWidthShowsTheFirstFrameInsteadOfDividingByZero)
{
    KitProcessor processor;
    SliderContinuous knob (processor.store, "unknown", kit::knob, 90);
    EXPECT_FALSE (knob.isBound());
    // The store holds no such parameter, so nothing imposes a range and minimum and maximum can
    // both be 5. The value's share of that range would be 0 / 0, which has no frame.
    knob.setRange (5.0, 5.0, 0.0);
    knob.setValue (5.0, juce::dontSendNotification);
    sizeToFrame (knob);
    EXPECT_EQ (knob.getFrameIndex(), 0);
    EXPECT_EQ (frameAt (render (knob)), 0);
}

TEST (SliderDiscrete, ShowsTheTruncatedValueAndNothingOutsideTheStrip)
{
    // Truncation goes toward zero, so 2.9 gives 2 and -0.5 gives 0, while 3.0 and -1.0 land
    // outside frames 0 to 2 and give -1. NaN and 1e300 do not fit an int, and converting them is
    // undefined in C++, so they must be caught before the cast.
    struct Case { double value; int frame; };
    for (auto c : { Case { 0.0, 0 }, Case { 2.0, 2 }, Case { 2.9, 2 }, Case { 3.0, -1 }, Case { -0.5, 0 },
                    Case { -1.0, -1 }, Case { std::nan (""), -1 }, Case { 1e300, -1 } })
        EXPECT_EQ (SliderDiscrete::frameForValue (c.value, 3), c.frame) << c.value;

    KitProcessor processor;
    SliderDiscrete selector (processor.store, "steps", kit::selector, 3);
    sizeToFrame (selector);
    for (int v : { 0, 1, 2 })
    {
        selector.setValue (v, juce::dontSendNotification);
        EXPECT_EQ (frameAt (render (selector)), v);
    }

    // A strip shorter than the range draws nothing beyond its last frame.
    SliderDiscrete shortStrip (processor.store, "stepped", kit::selector, 3);
    // This parameter runs from 0 to 10 but the strip has frames 0 to 2, so 3 is the first value
    // without a picture.
    sizeToFrame (shortStrip);
    shortStrip.setValue (3.0, juce::dontSendNotification);
    EXPECT_TRUE (isBlank (render (shortStrip)));
}

TEST (SliderDiscrete, StepDownLowersByOneAndStopsAtZero)
{
    KitProcessor processor;
    SliderDiscrete selector (processor.store, "steps", kit::selector, 3);
    auto* parameter = processor.store.getParameter ("steps");
    struct Case { double from, to; };
    for (auto c : { Case { 2, 1 }, Case { 1, 0 }, Case { 0, 0 } })
    {
        // The synchronous call moves the parameter to the start value first. The wait below then
        // ends only when the notification from stepDown arrives, except for 0 to 0, where it holds
        // at once.
        selector.setValue (c.from, juce::sendNotificationSync);
        selector.stepDown();
        EXPECT_EQ (selector.getValue(), c.to);
        // The notification is asynchronous; the parameter follows once it is delivered.
        EXPECT_TRUE (pumpUntil ([&] { return parameter->convertFrom0to1 (parameter->getValue()) == (float) c.to; }, 1000)) << c.from;
    }
}

TEST (SwitchDiscrete, LeftClicksCycleRightClicksAndDragsDoNot)
{
    KitProcessor processor;
    SwitchDiscrete sw (processor.store, "switch4", kit::switch4, 4);
    sizeToFrame (sw);
    // Starts at the last of the four states, so the first click has to wrap from 3 to 0 and the
    // second goes on to 1.
    sw.setValue (3.0, juce::sendNotificationSync);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    sw.mouseDown (mouseEventFor (sw, left));
    sw.mouseUp (mouseEventFor (sw, left));
    EXPECT_EQ (sw.getValue(), 0.0);
    sw.mouseDown (mouseEventFor (sw, left));
    sw.mouseUp (mouseEventFor (sw, left));
    EXPECT_EQ (sw.getValue(), 1.0);

    sw.mouseDown (mouseEventFor (sw, right));
    sw.mouseUp (mouseEventFor (sw, right));
    EXPECT_EQ (sw.getValue(), 1.0);

    sw.mouseDrag (mouseEventFor (sw, left).withNewPosition (juce::Point<float> (0.0f, -200.0f)));
    EXPECT_EQ (sw.getValue(), 1.0);

    sw.setEnabled (false);
    sw.mouseDown (mouseEventFor (sw, left));
    EXPECT_EQ (sw.getValue(), 1.0);
    // Enabled again before the render at the end, because a disabled control paints at half alpha
    // and its pixels would differ.
    sw.setEnabled (true);

    // The asynchronous notification carries the click into the parameter.
    auto* parameter = processor.store.getParameter ("switch4");
    // The parameter stores a normalised value, 1/3 for state 1 of 0 to 3, so it is converted back
    // before it is compared.
    EXPECT_TRUE (pumpUntil ([&] { return parameter->convertFrom0to1 (parameter->getValue()) == 1.0f; }, 1000));
    EXPECT_EQ (frameAt (render (sw)), 1);
}

TEST (FilmStripControls, DisabledControlsPaintAtHalfAlpha)
{
    KitProcessor processor;
    // Declared before the controls and so destroyed after them; each control takes itself out of
    // its parent when it goes.
    juce::Component parent;
    SliderContinuous knob (processor.store, "knob", kit::knob, 90);
    SliderDiscrete selector (processor.store, "steps", kit::selector, 3);
    SwitchDiscrete sw (processor.store, "switch4", kit::switch4, 4);
    SwitchCustom button (processor.store, "button", kit::button);
    std::vector<juce::Component*> controls { &knob, &selector, &sw, &button };
    for (auto* c : controls)
    {
        parent.addAndMakeVisible (*c);
        c->setSize (40, 25);
    }

    auto cornerAlpha = [] (juce::Component& c) { return (int) render (c).getPixelAt (0, 0).getAlpha(); };
    for (auto* c : controls)
    {
        EXPECT_EQ (cornerAlpha (*c), 255);
        c->setEnabled (false);
        // Half of 255 is 127.5; the tolerance of 2 leaves room for rounding while blending.
        EXPECT_NEAR (cornerAlpha (*c), 128, 2);
        c->setEnabled (true);
        EXPECT_EQ (cornerAlpha (*c), 255);
    }

    // A disabled parent disables the look of every control inside it.
    parent.setEnabled (false);
    // The controls' own enabled flags are still set here. JUCE counts a component as enabled only
    // if its parents are too, so painting has to ask isEnabled rather than remember its own flag.
    for (auto* c : controls)
        EXPECT_NEAR (cornerAlpha (*c), 128, 2);
    parent.setEnabled (true);
    for (auto* c : controls)
        EXPECT_EQ (cornerAlpha (*c), 255);
}

TEST (FilmStripControls, BuildingAControlReannouncesItsParameterToTheHost)
{
    KitProcessor processor;
    HostNotifications host;
    processor.addListener (&host);
    processor.store.getParameter ("knob")->setValueNotifyingHost (0.3f);
    // Drops the announcement made by setting 0.3, so the list holds only what building the
    // controls causes.
    host.changed.clear();

    SliderContinuous knob (processor.store, "knob", kit::knob, 90);
    SliderDiscrete selector (processor.store, "steps", kit::selector, 3);
    SliderTextBox box (processor.store, "stepped");
    SwitchCustom button (processor.store, "button", kit::button);
    TextButtonCustom text (processor.store, "button");
    // The listener is declared after the processor and is destroyed first, so it has to be removed
    // before the test ends or the processor would keep a dangling pointer.
    processor.removeListener (&host);

    // Five controls are built but four names are expected, in building order: "button" is bound
    // twice and announced once.
    EXPECT_EQ (host.changed, juce::StringArray ({ "kit: knob", "kit: steps", "kit: stepped", "kit: button" }));
    // The knob starts from the parameter, not from a default: 0.3 of the range 0 to 10 is 3.
    EXPECT_DOUBLE_EQ (knob.getValue(), 3.0);
}

TEST (SliderTextBox, TakesTheParameterRangeAndStepsItsValue)
{
    KitProcessor processor;
    SliderTextBox box (processor.store, "stepped");
    EXPECT_EQ (box.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (box.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_EQ (box.getTextBoxWidth(), 80);
    EXPECT_EQ (box.getTextBoxHeight(), 15);
    EXPECT_EQ (box.getMinimum(), 0.0);
    EXPECT_EQ (box.getMaximum(), 10.0);
    EXPECT_EQ (box.getInterval(), 1.0);
    // 7.4 lies between two steps of 1, so the slider snaps it to 7 before the parameter receives
    // it.
    box.setValue (7.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.store.getRawParameterValue ("stepped")->load(), 7.0f);
}

TEST (SwitchCustom, DrawsTheHalfOfItsStateStretchedToTheButton)
{
    KitProcessor processor;
    SwitchCustom button (processor.store, "button", kit::button);
    EXPECT_EQ (button.getOffImage().getBounds(), juce::Rectangle<int> (0, 0, 40, 25));
    EXPECT_EQ (button.getOnImage().getHeight(), 25);

    button.setSize (80, 60);
    EXPECT_EQ (frameAt (render (button)), 0);
    // The parameter drives the state through the attachment, as host automation does.
    processor.store.getParameter ("button")->setValueNotifyingHost (1.0f);
    // Checked straight away: this direction needs no message pump, unlike a triggered click.
    EXPECT_TRUE (button.getToggleState());
    const auto on = render (button);
    EXPECT_EQ (frameAt (on), 1);
    // Stretched to 2 x 2.4: the 3-pixel corner code now covers about 6 x 7 pixels.
    EXPECT_EQ (frameAt (on, 4, 5), 1);
    // (9, 9) lies past the stretched code both ways, so this fails if the picture is scaled up
    // much further.
    EXPECT_NE (frameAt (on, 9, 9), 1);
}

TEST (SwitchCustom, UnboundSwitchUsesTheBuiltInPictureAndTogglesOnClick)
{
    SwitchCustom sw;
    EXPECT_FALSE (sw.isBound());
    EXPECT_EQ (sw.getOffImage().getBounds(), juce::Rectangle<int> (0, 0, 62, 25));
    sw.setSize (62, 25);
    EXPECT_EQ (frameAt (render (sw)), 0);

    bool clicked = false;
    sw.onClick = [&] { clicked = true; };
    // triggerClick only posts a message, so onClick runs while pumpUntil handles messages and not
    // inside this call.
    sw.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return clicked; }, 1000));
    EXPECT_TRUE (sw.getToggleState());
    EXPECT_EQ (frameAt (render (sw)), 1);
}

TEST (TextButtonCustom, ClickingTogglesAndTheParameterFollows)
{
    KitProcessor processor;
    TextButtonCustom button (processor.store, "button");
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_TRUE (button.getClickingTogglesState());
    button.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return processor.store.getRawParameterValue ("button")->load() > 0.5f; }, 1000));
    // Now the other way round: the parameter goes back to 0 and the button has to follow.
    processor.store.getParameter ("button")->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (button.getToggleState());
}

TEST (ComboBoxCustom, BindsOnlyToAParameterTheStoreHolds)
{
    KitProcessor processor;
    ComboBoxCustom unknown (processor.store, "no such parameter");
    EXPECT_FALSE (unknown.isBound());

    ComboBoxCustom bound (processor.store, "choice");
    EXPECT_TRUE (bound.isBound());
    // Ids start at 1 because juce::ComboBox keeps 0 for "nothing selected". Item index 2 therefore
    // has id 3, yet the parameter must receive the index, 2.
    bound.addItemList ({ "A", "B", "C" }, 1);
    bound.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.store.getRawParameterValue ("choice")->load(), 2.0f);
}

TEST (RadioButton, LaysOutThePictureAndTheText)
{
    // At these heights the size is 0.825 of the height. The picture is 2 smaller than that, not
    // below 0, and sits 1 below the centred top: for 10 high, size 8.25, side 6.25, y 0.875 + 1.
    // The text starts at the rounded size plus 12 and ends 2 before the right edge: 8 + 12 = 20,
    // and 120 - 20 - 2 = 98. At 10 wide that width would be negative and becomes 0.
    struct Case { int w, h; juce::Rectangle<float> picture; juce::Rectangle<int> text; };
    const Case cases[] = {
        // 20 high: size 16.5, which rounds to the even 16.
        { 120, 20, { 5.0f, 2.75f, 14.5f, 14.5f }, { 28, 0, 90, 20 } },
        { 120, 10, { 5.0f, 1.875f, 6.25f, 6.25f }, { 20, 0, 98, 10 } },
        { 10, 20, { 5.0f, 2.75f, 14.5f, 14.5f }, { 28, 0, 0, 20 } },
        { 50, 0, { 5.0f, 1.0f, 0.0f, 0.0f }, { 12, 0, 36, 0 } },
    };
    for (auto& c : cases)
    {
        const auto layout = RadioButton::layoutFor (c.w, c.h);
        EXPECT_EQ (layout.picture, c.picture) << c.w << "x" << c.h;
        EXPECT_EQ (layout.text, c.text) << c.w << "x" << c.h;
    }
}

TEST (RadioButton, DrawsTheBuiltInPictureOfItsState)
{
    RadioButton radio ("Server A");
    radio.setSize (120, 20);
    const auto off = render (radio);
    radio.setToggleState (true, juce::dontSendNotification);
    const auto on = render (radio);
    // The on picture has a lit centre dot; the off one has none.
    const auto centre = juce::Point<int> (12, 10);
    // At 20 high the picture spans 5 to 19.5 across and 2.75 to 17.25 down, so its middle is at
    // about (12, 10).
    EXPECT_NE (on.getPixelAt (centre.x, centre.y).getARGB(), off.getPixelAt (centre.x, centre.y).getARGB());
    EXPECT_GT (on.getPixelAt (centre.x, centre.y).getRed(), 150);
}

// Without any pictures every control still binds and sends, and paints nothing.
TEST (FilmStripControls, WithAnEmptyImagesFolderControlsBindSendAndPaintNothing)
{
    const juce::TemporaryFile emptyFolder;
    ASSERT_TRUE (emptyFolder.getFile().createDirectory());
    // Built before the controls, so they look for their pictures in the empty folder, and after
    // emptyFolder, so it ends before that folder is cleaned up.
    ScopedSharedData shared (emptyFolder.getFile().getFullPathName());

    KitProcessor processor;
    SliderContinuous knob (processor.store, "knob", kit::knob, 90);
    SliderDiscrete selector (processor.store, "steps", kit::selector, 3);
    SwitchDiscrete sw (processor.store, "switch4", kit::switch4, 4);
    SwitchCustom button (processor.store, "button", kit::button);

    // The casts give the list one element type, as a braced list in a range-for needs.
    for (auto* c : { (SliderCustom*) &knob, (SliderCustom*) &selector, (SliderCustom*) &sw })
    {
        EXPECT_TRUE (c->isBound());
        EXPECT_EQ (c->getFrameWidth(), 0);
        EXPECT_EQ (c->getFrameHeight(), 0);
        // Sized by hand, since a frame size of 0 gives nothing to go by and a blank check needs
        // some area.
        c->setSize (40, 40);
        c->setValue (c->getMaximum(), juce::sendNotificationSync);
        EXPECT_TRUE (isBlank (render (*c)));
    }
    // Each slider was sent to its maximum, so these are the upper ends of the two ranges.
    EXPECT_FLOAT_EQ (processor.store.getRawParameterValue ("knob")->load(), 10.0f);
    EXPECT_FLOAT_EQ (processor.store.getRawParameterValue ("switch4")->load(), 3.0f);

    button.setSize (40, 25);
    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (isBlank (render (button)));
    EXPECT_GT (processor.store.getRawParameterValue ("button")->load(), 0.5f);
}
