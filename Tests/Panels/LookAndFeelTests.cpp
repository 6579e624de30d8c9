/*
 * Checks the look-and-feel through the values it answers with and the pixels it draws. Colour,
 * font and layout tests ask it directly and compare with fixed numbers or with a stock JUCE
 * look-and-feel. Drawing tests paint into an ARGB image, by a direct draw call or by rendering a
 * component, and read pixels back. A test that attaches the look-and-feel to a component detaches
 * it again before both go out of scope.
 */
#include "MyLookAndFeel.h"
#include "PanelTestSupport.h"
#include "TypefaceResolver.h"

#include <gtest/gtest.h>

using namespace rkw::test;

TEST (MyLookAndFeel, AppliesItsColourTableOverTheDarkScheme)
{
    MyLookAndFeel laf;
    struct Case { int id; juce::uint32 argb; };
    // Alpha is the top byte and the whole value is compared, so the 0x80 thumb and the 0x00 button
    // would fail if the table's alpha were lost.
    for (auto c : { Case { juce::PopupMenu::backgroundColourId, 0xFF222222 }, Case { juce::ScrollBar::thumbColourId, 0x80E56728 },
                    Case { juce::ListBox::textColourId, 0xB2FFFFFF }, Case { juce::Slider::trackColourId, 0xFF171717 },
                    Case { juce::ProgressBar::foregroundColourId, 0xFF90EE90 }, Case { juce::TextButton::buttonColourId, 0x00000000 },
                    Case { juce::TooltipWindow::backgroundColourId, 0xFFFFFFE0 } })
        EXPECT_EQ (laf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // Ids we leave alone keep the V4 dark scheme.
    juce::LookAndFeel_V4 v4 (juce::LookAndFeel_V4::getDarkColourScheme());
    EXPECT_EQ (laf.findColour (juce::Label::textColourId), v4.findColour (juce::Label::textColourId));
}

TEST (MyLookAndFeel, ArialResolvesToAnInstalledFaceSoTextIsNeverBlank)
{
    const auto face = TypefaceResolver::resolve ("Arial");
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (face)) << face;
    // An unknown name falls back to the same face as Arial, which was just found among the
    // installed ones.
    EXPECT_EQ (TypefaceResolver::resolve ("No Such Face Anywhere"), TypefaceResolver::resolve ("Arial"));

    MyLookAndFeel laf;
    juce::Label label ({}, "Rackweave");
    label.setLookAndFeel (&laf);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (120, 24);
    EXPECT_FALSE (isBlank (render (label)));
    label.setLookAndFeel (nullptr);
}

TEST (MyLookAndFeel, TextButtonFontIsLargerForPlusAndMinus)
{
    MyLookAndFeel laf;
    struct Case { const char* text; float height; };
    // The whole text has to match: "+ " with its trailing space counts as ordinary text and gets
    // 14, as does an empty one. The height passed in stays at 30, so the text alone makes the
    // difference.
    for (auto c : { Case { "+", 18.0f }, Case { "-", 18.0f }, Case { "+ ", 14.0f }, Case { "Save", 14.0f }, Case { "", 14.0f } })
    {
        juce::TextButton b (c.text);
        EXPECT_FLOAT_EQ (laf.getTextButtonFont (b, 30).getHeight(), c.height) << c.text;
    }
}

TEST (MyLookAndFeel, SliderLayoutKeepsRoomForTheThumbs)
{
    MyLookAndFeel laf;
    struct Case { juce::Slider::SliderStyle style; juce::Slider::TextEntryBoxPosition box; int w, h, boxW, boxH;
                  juce::Rectangle<int> slider, text; };
    // In the first row the box takes 20 of 300 and each end gives up 31 for the thumb: y is 20 +
    // 31 = 51 and the height 280 - 62 = 218. In the second, 50 - 62 would be negative, so the
    // height stops at 0. A bar gives its text the full area and insets the slider by 1. In the
    // last row the box shrinks from 100 to 60 - 30 = 30, and (80 - 15) / 2 rounds down to 32.
    const Case cases[] = {
        { juce::Slider::LinearVertical, juce::Slider::TextBoxAbove, 40, 300, 40, 20, { 0, 51, 40, 218 }, { 0, 0, 40, 20 } },
        { juce::Slider::LinearVertical, juce::Slider::NoTextBox, 40, 50, 40, 20, { 0, 31, 40, 0 }, {} },
        { juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 100, 20, 50, 20, { 1, 1, 98, 18 }, { 0, 0, 100, 20 } },
        { juce::Slider::IncDecButtons, juce::Slider::TextBoxAbove, 80, 40, 80, 15, {}, { 0, 0, 80, 40 } },
        { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 60, 80, 50, 15, { 0, 0, 60, 65 }, { 5, 65, 50, 15 } },
        // A box wider than the slider leaves the minimum space of 30 to the side.
        { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxRight, 60, 80, 100, 15, { 0, 0, 30, 80 }, { 30, 32, 30, 15 } },
    };
    for (auto& c : cases)
    {
        juce::Slider s (c.style, c.box);
        s.setTextBoxStyle (c.box, false, c.boxW, c.boxH);
        s.setSize (c.w, c.h);
        const auto layout = laf.getSliderLayout (s);
        EXPECT_EQ (layout.sliderBounds, c.slider) << c.style << "/" << c.box;
        if (c.box != juce::Slider::NoTextBox)
        {
            EXPECT_EQ (layout.textBoxBounds, c.text) << c.style << "/" << c.box;
        }
    }

    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setSize (200, 30);
    const auto layout = laf.getSliderLayout (horizontal);
    EXPECT_FLOAT_EQ (laf.getThumbWidth(), 30.0f);
    EXPECT_FLOAT_EQ (laf.getThumbHeight(), 12.0f);
    // The expected bounds use the reported radius, so both ends must lose exactly that much: a
    // radius of 10 would mean x = 10 and a width of 180.
    const int radius = laf.getSliderThumbRadius (horizontal);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (radius, 0, 200 - 2 * radius, 30));
}

TEST (MyLookAndFeel, IndeterminateProgressBarShowsOnlyItsBackground)
{
    MyLookAndFeel laf;
    // The bar keeps a reference to this variable, so it has to outlive the bar.
    double progress = -1.0;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&laf);
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        // -1.0 lies outside the range 0 to 1. The text passed along must leave no mark either,
        // which the scan of all 2000 pixels would show.
        laf.drawProgressBar (g, bar, 100, 20, -1.0, "ignored");
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0xFF161616u) << x << "," << y;

    {
        juce::Graphics g (image);
        // Painted over the same image. At 0.5 the fill ends near x = 50, so x = 10 falls inside it
        // and x = 90 shows the background.
        laf.drawProgressBar (g, bar, 100, 20, 0.5, {});
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xFF90EE90u);
    EXPECT_EQ (image.getPixelAt (90, 10).getARGB(), 0xFF161616u);
    EXPECT_NE (image.getPixelAt (0, 10).getARGB(), 0xFF161616u);   // the outline
    bar.setLookAndFeel (nullptr);
}

TEST (MyLookAndFeel, DisabledComboBoxDrawsItsArrowAtHalfAlpha)
{
    MyLookAndFeel laf;
    juce::ComboBox box;
    box.setSize (160, 30);
    // The plate covers the box; compare the arrow's brightness against the plate below it.
    juce::Image enabledImage (juce::Image::ARGB, 160, 30, true), disabledImage (juce::Image::ARGB, 160, 30, true);
    {
        juce::Graphics g (enabledImage);
        laf.drawComboBox (g, 160, 30, false, 0, 0, 160, 30, box);
    }
    box.setEnabled (false);
    {
        juce::Graphics g (disabledImage);
        laf.drawComboBox (g, 160, 30, false, 0, 0, 160, 30, box);
    }
    // x = 140 lies on the arrow, x = 100 on the bare plate in the same row. The bounds ask for an
    // arrow that is dimmed but still visible: white at 1.0 over a plate of 0.2 gives 0.6 at half
    // alpha, below 0.8 and above 0.3.
    const auto on = enabledImage.getPixelAt (140, 17).getBrightness();
    const auto off = disabledImage.getPixelAt (140, 17).getBrightness();
    const auto plate = disabledImage.getPixelAt (100, 17).getBrightness();
    EXPECT_GT (on, 0.9f);
    EXPECT_LT (off, on - 0.2f);
    EXPECT_GT (off, plate + 0.1f);
}

TEST (MyLookAndFeel, AlertWindowGrowsAndItsButtonsAre32High)
{
    MyLookAndFeel laf;
    juce::LookAndFeel_V4 plain;
    std::unique_ptr<juce::AlertWindow> ours (laf.createAlertWindow ("Title", "A message", "OK", "Cancel", {},
                                                                   juce::MessageBoxIconType::NoIcon, 2, nullptr));
    // The qualified call skips any V4 override, so the 50 extra pixels are measured from the
    // window as V2 lays it out.
    std::unique_ptr<juce::AlertWindow> framework (plain.juce::LookAndFeel_V2::createAlertWindow ("Title", "A message", "OK", "Cancel", {},
                                                                                               juce::MessageBoxIconType::NoIcon, 2, nullptr));
    EXPECT_EQ (ours->getWidth(), framework->getWidth() + 50);
    EXPECT_EQ (ours->getHeight(), framework->getHeight() + 50);
    int buttons = 0;
    for (auto* child : ours->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
        {
            ++buttons;
            EXPECT_EQ (b->getHeight(), 32) << b->getButtonText();
        }
    // Without this count a window with no text buttons would pass, as the loop would have had no
    // height to check.
    EXPECT_EQ (buttons, 2);
    EXPECT_FLOAT_EQ (laf.getAlertWindowFont().getHeight(), 11.0f);
}

TEST (MyLookAndFeel, TabTextTakesTheBarsColourAndDarkensWhenDisabled)
{
    MyLookAndFeel laf;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&laf);
    bar.setSize (300, 30);
    bar.addTab ("Front", juce::Colour (0xFF303030), -1);
    bar.addTab ("Back", juce::Colour (0xFF303030), -1);
    bar.setCurrentTabIndex (0);
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colours::red);
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::yellow);

    // Counts exact matches only. Antialiased glyph edges blend with what is behind them and are
    // not counted, so the callers ask for more than zero hits, not for a fixed number.
    auto dominant = [] (const juce::Image& image, juce::Colour wanted)
    {
        int hits = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getARGB() == wanted.getARGB())
                    ++hits;
        return hits;
    };

    auto* front = bar.getTabButton (0);
    auto* back = bar.getTabButton (1);
    const auto frontImage = render (*front);
    EXPECT_GT (dominant (frontImage, juce::Colours::red), 0);
    EXPECT_EQ (frontImage.getPixelAt (1, 1).getARGB(), 0xFF303030u);   // the front tab fills its background
    const auto backImage = render (*back);
    EXPECT_GT (dominant (backImage, juce::Colours::yellow), 0);
    EXPECT_EQ (backImage.getPixelAt (1, 1).getAlpha(), 0);             // other tabs draw none

    back->setEnabled (false);
    // darker (0.4f) divides each channel by 1.4, so yellow's 255 becomes 182 and text left in
    // plain yellow would give no hit.
    EXPECT_GT (dominant (render (*back), juce::Colours::yellow.darker (0.4f)), 0);
    bar.setLookAndFeel (nullptr);
}
