// Renders every widget class and the look-and-feel's controls headless into
// PNG files (RKW_TEST_PICTURES) for a person to look at.
#include "ComboBoxCustom.h"
#include "FillBitMapIndicator.h"
#include "FillLEDIndicator.h"
#include "Indicator.h"
#include "LEDArray.h"
#include "MyLookAndFeel.h"
#include "PanelImages.h"
#include "PanelTestSupport.h"
#include "RGBIndicator.h"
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
// A board on the kit's background picture with one widget of each class.
struct KitBoard : juce::Component
{
    // Members are built in the order they are declared, not the order written here, so the
    // descriptions whose addresses go to bar and fillLed have to stand above those two. The
    // processor's store is handed to the bound widgets, so the test creates the processor before
    // the board.
    explicit KitBoard (KitProcessor& p)
        : knob (p.store, "knob", kit::knob, 90), selector (p.store, "steps", kit::selector, 3),
          sw (p.store, "switch4", kit::switch4, 4), button (p.store, "button", kit::button),
          textBox (p.store, "stepped"), textButton (p.store, "button"), combo (p.store, "choice"),
          vu (0, kit::vu, 90), meter (1, kit::meter, 11), lamp (2, kit::lamp2, 2),
          leds (3, { kit::lampRed, kit::lampRed, kit::lampGreen, kit::lampGreen, kit::lampRed }),
          bar (4, &barDesc), fillLed (5, &fillDesc), rgbDisc (6, 14, 14), rgbRect (7, 28, 14)
    {
        background = PanelImages::load (kit::background);

        // The widgets are members and the board does not own them through this list; it merely
        // puts them on show. One missing here would be absent from the picture without failing a
        // check.
        for (juce::Component* c : std::initializer_list<juce::Component*> { &knob, &selector, &sw, &button, &textBox, &textButton, &combo,
                                                                            &vu, &meter, &lamp, &leds, &bar, &fillLed, &rgbDisc, &rgbRect, &radio })
            addAndMakeVisible (c);

        // Sent synchronously, so whatever listens to these controls has run before the board is
        // drawn.
        knob.setValue (6.5, juce::sendNotificationSync);
        selector.setValue (2, juce::sendNotificationSync);
        sw.setValue (1, juce::sendNotificationSync);
        button.setToggleState (true, juce::sendNotificationSync);
        textButton.setButtonText ("LINK");
        combo.addItemList ({ "A", "B", "C" }, 1);
        combo.setSelectedItemIndex (1);
        // Levels turn into frames by the last index: 0.7 × 89 = 62.3 shows frame 62 of the
        // 90-frame meter, which the test looks for. 0.6 on 11 frames is frame 6.
        vu.setLevel (0.7f);
        meter.setLevel (0.6f);
        lamp.setLevel (1.0f);
        // Bits 0, 2 and 4 of five are set, so lit and dark lamps alternate. The bar's mask below
        // sets nine of its ten bits, leaving one dark to show the off colour.
        leds.setBits (0b10101);
        bar.setBits (0x1FF);
        fillLed.setReading (0.8);
        rgbDisc.setReading (0xE56728);
        rgbRect.setReading (0x2080FF);
        radio.setButtonText ("Radio");
        radio.setToggleState (true, juce::dontSendNotification);

        // The board takes the size of its picture, so one that did not load would leave it with no
        // area at all.
        setSize (background.getWidth(), background.getHeight());
        // Widgets drawn from picture strips take their size from their own frame, while the others
        // get fixed sizes. The test finds the frame shown by looking at the widget's top left
        // corner.
        knob.setBounds (20, 60, knob.getFrameWidth(), knob.getFrameHeight());
        selector.setBounds (90, 60, selector.getFrameWidth(), selector.getFrameHeight());
        button.setBounds (150, 60, 40, 25);
        vu.setBounds (220, 60, vu.getFrameWidth(), vu.getFrameHeight());
        meter.setBounds (360, 60, meter.getFrameWidth(), meter.getFrameHeight());
        sw.setBounds (20, 140, sw.getFrameWidth(), sw.getFrameHeight());
        lamp.setBounds (90, 150, lamp.getFrameWidth(), lamp.getFrameHeight());
        leds.setBounds (120, 150, 90, 14);
        bar.setBounds (360, 90, 100, 8);
        fillLed.setBounds (360, 110, 20, 8);
        rgbDisc.setBounds (390, 108, 14, 14);
        rgbRect.setBounds (410, 108, 28, 14);
        textBox.setBounds (480, 60, 80, 50);
        textButton.setBounds (480, 120, 80, 26);
        combo.setBounds (220, 150, 120, 30);
        radio.setBounds (360, 150, 100, 20);
    }

    // JUCE paints a component before its children, so the background ends up beneath the widgets.
    void paint (juce::Graphics& g) override { g.drawImageAt (background, 0, 0); }

    juce::Image background;
    // Filled before the bar that uses it is built.
    FillBitMapDesc barDesc = []
    {
        FillBitMapDesc d;
        d.count = 10;
        d.shape = 1;
        d.width = 8;
        d.height = 8;
        // Ten segments at a pitch of 10 fill the 100 pixels the bar is given above; each is 8
        // wide, which leaves a gap of 2.
        d.spacing = 10.0f;
        d.horizontal = true;
        d.reversed = true;
        d.offColour = 0xFF202020;
        // One colour per segment is needed, so the loop runs to the same 10 as count: the first
        // seven are green and the last three red.
        for (int i = 0; i < 10; ++i)
            d.onColours.push_back (i < 7 ? 0xFF30E040 : 0xFFFF3030);
        return d;
    }();
    // Has to stay above fillLed, which is given its address. The 20 by 8 matches the bounds set
    // for it.
    FillLEDDesc fillDesc { 1, 20, 8, 0xFFFFB030 };
    SliderContinuous knob;
    SliderDiscrete selector;
    SwitchDiscrete sw;
    SwitchCustom button;
    SliderTextBox textBox;
    TextButtonCustom textButton;
    ComboBoxCustom combo;
    Indicator vu, meter, lamp;
    LEDArray leds;
    FillBitMapIndicator bar;
    FillLEDIndicator fillLed;
    RGBIndicator rgbDisc, rgbRect;
    RadioButton radio;
};

// Makes MyLookAndFeel the default for as long as the object lives. Tests declare it first, so it
// is destroyed last, after the components that draw with it.
struct DefaultLookAndFeel
{
    DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&laf); }
    // Runs before the member laf is destroyed, so JUCE goes back to its own default and is not
    // left pointing at a dead object.
    ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    MyLookAndFeel laf;
};
}

// Most of the output is for the eye, but two frames are checked in the pixels: the knob against
// its own frame index, and the meter against the worked value 62.
TEST (Pictures, EveryWidgetClassOnTheKitBoard)
{
    DefaultLookAndFeel look;
    KitProcessor processor;
    KitBoard board (processor);
    const auto image = render (board);
    savePicture (image, "kit-board");
    EXPECT_EQ (frameAt (image, board.knob.getX(), board.knob.getY()), board.knob.getFrameIndex());
    EXPECT_EQ (frameAt (image, board.vu.getX(), board.vu.getY()), 62);

    struct Single { juce::Component* c; const char* name; };
    // Each widget is also drawn alone into a file of its own, using the state and size the board
    // gave it.
    for (auto s : { Single { &board.knob, "slider-continuous" }, Single { &board.selector, "slider-discrete" },
                    Single { &board.sw, "switch-discrete" }, Single { &board.button, "switch-custom" },
                    Single { &board.textBox, "slider-text-box" }, Single { &board.textButton, "text-button-custom" },
                    Single { &board.combo, "combo-box-custom" }, Single { &board.vu, "indicator" },
                    Single { &board.leds, "led-array" }, Single { &board.bar, "fill-bitmap-indicator" },
                    Single { &board.fillLed, "fill-led-indicator" }, Single { &board.rgbDisc, "rgb-indicator" },
                    Single { &board.radio, "radio-button" } })
        savePicture (render (*s.c), s.name);

    // Disabling the board is enough, since a JUCE component counts as disabled when its parent is.
    board.setEnabled (false);
    savePicture (render (board), "kit-board-disabled");

    // Built without a store or a picture, so the drawing has to come from the class itself. It has
    // no frame to take a size from and is given one here.
    SwitchCustom unbound;
    unbound.setSize (62, 25);
    savePicture (render (unbound), "switch-custom-builtin");
}

TEST (Pictures, LookAndFeelButtonsComboBoxSlidersAndTabs)
{
    DefaultLookAndFeel look;
    // Declared before the controls it shows, so these go first at the end of the test and detach
    // themselves from a sheet that still exists.
    juce::Component sheet;
    sheet.setSize (560, 330);
    sheet.setOpaque (true);

    juce::TextButton normal ("Connect"), down ("Pressed"), plus ("+"), minus ("-");
    juce::ToggleButton tickOn ("Enabled"), tickOff ("Disabled");
    juce::ComboBox combo, empty;
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::TextBoxAbove);
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    juce::Slider twoValue (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
    // The progress bar keeps a reference to this variable instead of a copy, so it must be
    // declared first and outlive the bar.
    double progressValue = 0.4;
    juce::ProgressBar progress (progressValue);

    struct Bounds { juce::Component* c; juce::Rectangle<int> r; };
    for (auto b : { Bounds { &normal, { 10, 10, 122, 30 } }, Bounds { &down, { 140, 10, 122, 30 } },
                    Bounds { &plus, { 270, 10, 30, 30 } }, Bounds { &minus, { 305, 10, 30, 30 } },
                    Bounds { &tickOn, { 10, 50, 120, 24 } }, Bounds { &tickOff, { 140, 50, 120, 24 } },
                    Bounds { &combo, { 10, 85, 160, 30 } }, Bounds { &empty, { 180, 85, 160, 30 } },
                    Bounds { &horizontal, { 10, 125, 300, 30 } }, Bounds { &bar, { 10, 165, 300, 24 } },
                    Bounds { &twoValue, { 10, 195, 300, 30 } }, Bounds { &vertical, { 360, 10, 60, 300 } },
                    Bounds { &tabs, { 10, 240, 330, 30 } }, Bounds { &progress, { 10, 285, 330, 24 } } })
    {
        sheet.addAndMakeVisible (b.c);
        b.c->setBounds (b.r);
    }
    // Forces the pressed look without a mouse, which a headless run does not have.
    down.setState (juce::Button::buttonDown);
    tickOn.setToggleState (true, juce::dontSendNotification);
    // Item ids start at 1 because JUCE uses 0 for nothing selected, which is the state the second
    // box shows with its prompt text.
    combo.addItemList ({ "Server Quillmoor", "Server Dunmarrow" }, 1);
    combo.setSelectedItemIndex (0);
    empty.setTextWhenNothingSelected ("Choose a preset");
    empty.setEnabled (false);
    // The range comes before the value here and below, because a slider limits a value to the
    // range it has at that moment.
    horizontal.setRange (0.0, 10.0);
    horizontal.setValue (6.0);
    vertical.setRange (-24.0, 24.0);
    vertical.setValue (6.0);
    bar.setRange (0.0, 1.0);
    bar.setValue (0.65);
    twoValue.setRange (0.0, 10.0);
    twoValue.setMinAndMaxValues (2.0, 7.0);
    for (auto* name : { "Connection", "Sources", "Equipment", "Bounce" })
        tabs.addTab (name, juce::Colour (0xFF3A3A3A), -1);
    // Tabs count from 0, so this selects Equipment and leaves unselected tabs on both sides of it.
    tabs.setCurrentTabIndex (2);
    progress.setPercentageDisplay (true);

    juce::Image image (juce::Image::ARGB, sheet.getWidth(), sheet.getHeight(), true);
    {
        // The inner block ends the Graphics object before the image is saved and its pixels are
        // read.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF222222));
        // Paints the sheet with its children straight into the image, so no window is needed.
        sheet.paintEntireComponent (g, false);
    }
    savePicture (image, "look-and-feel");

    // The plates are drawn: the normal button is not the sheet's plain background.
    EXPECT_NE (image.getPixelAt (60, 25).getARGB(), 0xFF222222u);
    // Both points lie 50 pixels in from the left edge of their button and at the same height, so a
    // difference comes from the pressed state and not from the position on the plate.
    EXPECT_NE (image.getPixelAt (60, 25).getARGB(), image.getPixelAt (190, 25).getARGB());
}
