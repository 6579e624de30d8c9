/*
 * Styles widgets on top of JUCE's V4 look and feel: the constructor applies a colour table, and
 * the overrides then lay out and paint the controls. Buttons, toggles and combo boxes share one
 * pair of pictures, pressed and normal. For sliders, getSliderLayout reserves room around the
 * value's travel, and the drawing methods receive pixel positions within that travel and let the
 * thumb reach beyond it. The thumb size is shared state that setThumbSizeFor overwrites, so slider
 * methods set it afresh for their own slider before they use it.
 */
#include "MyLookAndFeel.h"

#include "PanelImages.h"
#include "TypefaceResolver.h"

namespace
{
struct ColourSetting
{
    int id;
    juce::uint32 argb;
};

// Our colours over the dark V4 scheme; every other id keeps V4's.
const ColourSetting colourTable[] = {
    { juce::PopupMenu::backgroundColourId,                               0xFF222222 },
    { juce::PopupMenu::highlightedBackgroundColourId,                    0xFF000000 },
    { juce::ScrollBar::thumbColourId,                                    0x80E56728 },
    { juce::ComboBox::backgroundColourId,                                0xFF222222 },
    { juce::TextButton::buttonColourId,                                  0x00000000 },
    { juce::TextButton::buttonOnColourId,                                0x00000000 },
    { juce::TooltipWindow::backgroundColourId,                           0xFFFFFFE0 },
    { juce::TooltipWindow::textColourId,                                 0xFF000000 },
    { juce::AlertWindow::backgroundColourId,                             0xFF222222 },
    { juce::ResizableWindow::backgroundColourId,                         0xFF222222 },
    { juce::FileBrowserComponent::currentPathBoxBackgroundColourId,      0xFF222222 },
    { juce::FileBrowserComponent::filenameBoxBackgroundColourId,         0xFFFFFFFF },
    { juce::FileBrowserComponent::filenameBoxTextColourId,               0xFF000000 },
    { juce::ListBox::backgroundColourId,                                 0xFF222222 },
    { juce::ListBox::textColourId,                                       0xB2FFFFFF },
    { juce::DirectoryContentsDisplayComponent::highlightColourId,        0xFF808080 },
    { juce::DirectoryContentsDisplayComponent::textColourId,             0xB2FFFFFF },
    { juce::Slider::trackColourId,                                       0xFF171717 },
    { juce::Slider::backgroundColourId,                                  0x00000000 },
    { juce::ProgressBar::foregroundColourId,                             0xFF90EE90 },
    { juce::ProgressBar::backgroundColourId,                             0xFF161616 },
};

// Narrower than juce::Slider::isHorizontal(), which also accepts LinearBar; bars have their own
// layout and drawing.
bool isHorizontalStyle (juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearHorizontal || s == juce::Slider::TwoValueHorizontal || s == juce::Slider::ThreeValueHorizontal;
}

// Narrower than juce::Slider::isVertical(), which also accepts LinearBarVertical.
bool isVerticalStyle (juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearVertical || s == juce::Slider::TwoValueVertical || s == juce::Slider::ThreeValueVertical;
}

// Bar styles fill up to the value and have no thumb, so layout and drawing handle them apart from
// the other linear styles.
bool isBarStyle (juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearBar || s == juce::Slider::LinearBarVertical;
}
}

MyLookAndFeel::MyLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    // The base constructor has already installed the dark scheme's colours, so these entries
    // replace them.
    for (auto& c : colourTable)
        setColour (c.id, juce::Colour (c.argb));
    // While this is JUCE's default look and feel, fonts built without a typeface name, such as
    // juce::Font (14.0f) below, resolve through this name.
    setDefaultSansSerifTypefaceName (TypefaceResolver::resolve ("Arial"));
}

// These four ask for their picture by name on every call; the drawing code uses the result at once
// and keeps no copy.
juce::Image MyLookAndFeel::pressedImage()         { return PanelImages::builtin ("button_pressed.png"); }
juce::Image MyLookAndFeel::normalImage()          { return PanelImages::builtin ("button_normal.png"); }
juce::Image MyLookAndFeel::horizontalThumbImage() { return PanelImages::builtin ("thumb_horizontal.png"); }
juce::Image MyLookAndFeel::verticalThumbImage()   { return PanelImages::builtin ("thumb_vertical.png"); }

//==============================================================================
void MyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isButtonDown)
{
    // The picture is stretched over the whole button; hovering and the passed colour have no
    // effect.
    g.drawImage (isButtonDown ? pressedImage() : normalImage(), button.getLocalBounds().toFloat());
}

juce::Font MyLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    const auto text = button.getButtonText();
    // The plus and minus captions get a larger font. The height argument is ignored, so the size
    // does not follow the button.
    return juce::Font (text == "+" || text == "-" ? 18.0f : 14.0f);
}

void MyLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float h = (float) button.getHeight();
    // The box grows with the button up to a limit: height 16 gives 12 * 1.1 = 13.2, and from
    // height 20 on it stays at 16.5.
    const float size = juce::jmin (15.0f, 0.75f * h) * 1.1f;
    const float top = (h - size) * 0.5f;
    const float box = juce::jmax (0.0f, size - 2.0f);
    const bool on = button.getToggleState();

    // The picture lies one pixel inside the outline that is drawn over it next, hence x 5 against
    // 4 and a side shorter by 2.
    g.drawImage (on ? pressedImage() : normalImage(), { 5.0f, top + 1.0f, box, box });
    g.setColour (button.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle ({ 4.0f, top, size, size }, 4.0f, 1.0f);

    if (on)
    {
        auto tick = getTickShape (0.75f);
        // On a very low button these sizes would turn negative, so they stop at 0. A box of 16.5
        // gives a tick area 8.5 wide and 6.5 high.
        const juce::Rectangle<float> tickArea (8.0f, top + 5.0f, juce::jmax (0.0f, size - 8.0f), juce::jmax (0.0f, size - 10.0f));
        g.setColour (button.findColour (juce::ToggleButton::tickColourId));
        // Passing false lets the tick stretch to the area without keeping its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (14.0f);
    // The text keeps a 2-pixel margin at the right: a box of 13.2 on a button 100 wide gives x 25
    // and width 73, ending at 98.
    const int textX = juce::roundToInt (size) + 12;
    g.drawFittedText (button.getButtonText(), textX, 0, juce::jmax (0, button.getWidth() - juce::roundToInt (size) - 14),
                      button.getHeight(), juce::Justification::centredLeft, 10);
}

void MyLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                     const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // The pointer is dereferenced below, so a button without a picture has to leave here.
    if (image == nullptr || image->isNull())
        return;
    if (! button.isEnabled())
        imageOpacity *= 0.5f;

    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());
    // The picture goes first and the tint over it. An opaque overlay would hide the picture
    // anyway, so that pass is skipped; a fully transparent one needs only the picture; anything
    // between draws both.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImageTransformed (*image, transform, false);
    }
    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        // Passing true uses the picture's alpha as a mask for the overlay colour, so its
        // transparent parts stay untinted.
        g.drawImageTransformed (*image, transform, true);
    }
}

//==============================================================================
void MyLookAndFeel::drawComboBox (juce::Graphics& g, int width, int, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    g.drawImage (isButtonDown ? pressedImage() : normalImage(), box.getLocalBounds().toFloat());

    const float w = (float) width;
    // The cast selects withAlpha's byte overload, 0 to 255, rather than the one that takes a float
    // from 0 to 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (box.isEnabled() ? 0xFF : 0x80)));
    // The arrow is 10 pixels wide and centred 20 pixels from the right edge; it points up while
    // the popup is open. Its y range of 13 to 18 is fixed and does not follow the box's height.
    if (box.isPopupActive())
    {
        g.drawLine (w - 25.0f, 18.0f, w - 20.0f, 13.0f, 2.0f);
        g.drawLine (w - 20.0f, 13.0f, w - 15.0f, 18.0f, 2.0f);
    }
    else
    {
        g.drawLine (w - 25.0f, 13.0f, w - 20.0f, 18.0f, 2.0f);
        g.drawLine (w - 20.0f, 18.0f, w - 15.0f, 13.0f, 2.0f);
    }
}

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

juce::Font MyLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f);
}

void MyLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A box 120 wide gives a label from x 7 to 97, which leaves most of the arrow's area clear.
    label.setBounds (7, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void MyLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);
    // The label's bounds are already in the box's coordinates, so they can be used here directly.
    // The placeholder starts 12 pixels further right than the label's own text area.
    const auto area = label.getBorderSize().subtractedFrom (label.getBounds()).translated (12, 0);
    // The line count is how many whole lines fit, but at least one: an area 30 high with a font
    // height of 14 allows 2.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

//==============================================================================
void MyLookAndFeel::setThumbSizeFor (const juce::Slider& slider)
{
    // These sizes equal the picture rectangles that drawLinearSliderThumb writes out as numbers,
    // so change both together. drawLinearSliderBackground derives the track's thickness from them.
    if (slider.isHorizontal())
    {
        thumbWidth = 30.0f;
        thumbHeight = 12.0f;
    }
    else
    {
        thumbWidth = 18.0f;
        thumbHeight = 38.0f;
    }
}

juce::Slider::SliderLayout MyLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto position = slider.getTextBoxPosition();
    const auto style = slider.getSliderStyle();
    const auto local = slider.getLocalBounds();
    // A text box at the side must leave 30 pixels for the slider, one above or below 15. On a
    // slider 100 wide, a side box that asks for 90 gets 70. The outer jmax stops a tiny slider
    // from giving a negative size.
    const int minXSpace = (position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight) ? 30 : 0;
    const int minYSpace = (position == juce::Slider::TextBoxAbove || position == juce::Slider::TextBoxBelow) ? 15 : 0;
    const int boxWidth = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), local.getWidth() - minXSpace));
    const int boxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), local.getHeight() - minYSpace));

    juce::Slider::SliderLayout layout;
    if (position != juce::Slider::NoTextBox)
    {
        // Bars show their text on top of the bar, so the box takes the whole slider. IncDecButtons
        // get the same box and an empty slider area below.
        if (isBarStyle (style) || style == juce::Slider::IncDecButtons)
            layout.textBoxBounds = local;
        else
        {
            const int W = local.getWidth(), H = local.getHeight();
            // The box is pinned to an edge on one axis and centred on the other: TextBoxLeft with
            // a box 20 high in a slider 40 high gives x 0 and y 10.
            const int x = position == juce::Slider::TextBoxLeft ? 0 : position == juce::Slider::TextBoxRight ? W - boxWidth : (W - boxWidth) / 2;
            const int y = position == juce::Slider::TextBoxAbove ? 0 : position == juce::Slider::TextBoxBelow ? H - boxHeight : (H - boxHeight) / 2;
            layout.textBoxBounds = { x, y, boxWidth, boxHeight };
        }
    }

    auto bounds = local;
    if (style == juce::Slider::IncDecButtons)
        bounds = {};
    else if (isBarStyle (style))
        bounds = bounds.reduced (1);
    else
    {
        // The text box's strip is removed first, so the thumb margins below come out of what is
        // left.
        switch (position)
        {
            case juce::Slider::TextBoxLeft:  bounds.removeFromLeft (boxWidth); break;
            case juce::Slider::TextBoxRight: bounds.removeFromRight (boxWidth); break;
            case juce::Slider::TextBoxAbove: bounds.removeFromTop (boxHeight); break;
            case juce::Slider::TextBoxBelow: bounds.removeFromBottom (boxHeight); break;
            case juce::Slider::NoTextBox:
            default: break;
        }
        if (isHorizontalStyle (style))
        {
            setThumbSizeFor (slider);
            const int radius = getSliderThumbRadius (slider);
            // Values run over the shortened width, which leaves one radius free at each end: width
            // 200 from x 0 with radius 10 runs from 10 to 190.
            bounds = { bounds.getX() + radius, bounds.getY(), juce::jmax (0, bounds.getWidth() - 2 * radius), bounds.getHeight() };
        }
        else if (isVerticalStyle (style))
        {
            setThumbSizeFor (slider);
            // Takes 31 pixels off each end: height 162 leaves 100. The vertical thumb reaches 24
            // above its position and 14 below, so it fits in these margins at both extremes.
            bounds = { bounds.getX(), bounds.getY() + 31, bounds.getWidth(), juce::jmax (0, bounds.getHeight() - 62) };
        }
    }
    layout.sliderBounds = bounds;
    return layout;
}

void MyLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    // The colour table makes this transparent, so it shows only where another background colour
    // has been set.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (isBarStyle (style))
    {
        const auto base = slider.findColour (juce::Slider::thumbColourId)
                              .withMultipliedSaturation (slider.isEnabled() ? 1.0f : 0.5f)
                              .withMultipliedAlpha (0.8f);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), 0.0f, 0.0f, base.darker (0.08f), 0.0f, (float) height, false));
        const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
        // sliderPos is a pixel coordinate, not a proportion. A horizontal bar fills from x to it,
        // a vertical one from it to the bottom. The + 1 there matches the one-pixel inset from
        // getSliderLayout: y 1 with height 48 ends at 49.
        if (style == juce::Slider::LinearBar)
            g.fillRect (juce::Rectangle<float> (fx, fy, sliderPos - fx, fh));
        else
            g.fillRect (juce::Rectangle<float> (fx, sliderPos, fw, fh + 1.0f - sliderPos));

        // A darker line one pixel thick marks the value, drawn after the fill so that it stays
        // visible.
        g.setColour (base.darker (0.2f));
        if (style == juce::Slider::LinearBar)
            g.fillRect (juce::Rectangle<float> (sliderPos, fy, 1.0f, fh));
        else
            g.fillRect (juce::Rectangle<float> (fx, sliderPos, fw, 1.0f));
        return;
    }

    // The track has to come first, or it would cover the thumb.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void MyLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                                const juce::Slider::SliderStyle, juce::Slider& slider)
{
    setThumbSizeFor (slider);
    // For a horizontal slider a is 9 and b is 6: the track is 6 thick and reaches 4.5 past each
    // end. For a vertical one a is 5.4 and b is 19: it is 5.4 thick, starts 9.5 above the travel
    // and ends at its bottom.
    const float a = 0.3f * thumbWidth, b = 0.5f * thumbHeight;
    const auto track = slider.findColour (juce::Slider::trackColourId);
    // Black at low alpha darkens the top or left edge of the track slightly more than the opposite
    // edge. A disabled slider gets a weaker difference.
    const auto colour1 = track.overlaidWith (juce::Colour (slider.isEnabled() ? 0x13000000u : 0x09000000u));
    const auto colour2 = track.overlaidWith (juce::Colour (0x06000000u));
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Path track_;
    if (slider.isHorizontal())
    {
        const juce::Rectangle<float> r (fx - a / 2.0f, fy + fh / 2.0f - b / 2.0f, fw + a, b);
        track_.addRoundedRectangle (r, 5.0f);
        g.setGradientFill (juce::ColourGradient (colour1, 0.0f, r.getY(), colour2, 0.0f, r.getBottom(), false));
    }
    else
    {
        const float left = fx + fw / 2.0f - a / 2.0f;
        track_.addRoundedRectangle (juce::Rectangle<float> (left - 1.0f, fy - b / 2.0f, a, fh + b / 2.0f), 5.0f);
        g.setGradientFill (juce::ColourGradient (colour1, left, 0.0f, colour2, left + a, 0.0f, false));
    }
    // Opacity belongs to the current fill, so it must follow setGradientFill, which would replace
    // it.
    g.setOpacity (slider.isEnabled() ? 1.0f : 0.65f);
    g.fillPath (track_);
}

void MyLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    setThumbSizeFor (slider);
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const float opacity = slider.isEnabled() ? 1.0f : 0.65f;

    if (style == juce::Slider::LinearHorizontal)
    {
        g.setOpacity (opacity);
        // The value's position is not the picture's middle: at sliderPos 100 the thumb spans x 82
        // to 112.
        g.drawImage (horizontalThumbImage(), { sliderPos - 18.0f, fy + fh / 2.0f - 7.0f, 30.0f, 12.0f });
        return;
    }
    if (style == juce::Slider::LinearVertical)
    {
        g.setOpacity (opacity);
        // At sliderPos 100 the thumb spans y 76 to 114, the reach that the margins in
        // getSliderLayout allow for.
        g.drawImage (verticalThumbImage(), { fx + fw / 2.0f - 11.0f, sliderPos - 24.0f, 18.0f, 38.0f });
        return;
    }

    // Two- and three-value sliders keep the classic glass pointers, in blue.
    const auto colour = juce::Colours::blue;
    const float outline = slider.isEnabled() ? 0.8f : 0.3f;
    const float radius = (float) (getSliderThumbRadius (slider) - 2);

    // Three-value styles draw their middle value as a sphere here and then go on to the block
    // below for the minimum and maximum.
    if (style == juce::Slider::ThreeValueVertical)
        drawGlassSphere (g, fx + fw * 0.5f - radius, sliderPos - radius, radius * 2.0f, colour, outline);
    else if (style == juce::Slider::ThreeValueHorizontal)
        drawGlassSphere (g, sliderPos - radius, fy + fh * 0.5f - radius, radius * 2.0f, colour, outline);

    if (style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical)
    {
        const float sr = juce::jmin (radius, fw * 0.4f);
        // The minimum's pointer sits left of the centre line and the maximum's right of it, held
        // within the slider's sides where it is narrow. The last argument counts quarter turns, so
        // 1 and 3 make the two face each other.
        drawGlassPointer (g, juce::jmax (0.0f, fx + fw * 0.5f - radius * 2.0f), minSliderPos - radius, radius * 2.0f, colour, outline, 1);
        drawGlassPointer (g, juce::jmin (fx + fw - radius * 2.0f, fx + fw * 0.5f), maxSliderPos - sr, radius * 2.0f, colour, outline, 3);
    }
    else if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
    {
        const float sr = juce::jmin (radius, fh * 0.4f);
        // The same arrangement turned: minimum above the centre line pointing down, maximum below
        // it pointing up.
        drawGlassPointer (g, minSliderPos - sr, juce::jmax (0.0f, fy + fh * 0.5f - radius * 2.0f), radius * 2.0f, colour, outline, 2);
        drawGlassPointer (g, maxSliderPos - radius, juce::jmin (fy + fh - radius * 2.0f, fy + fh * 0.5f), radius * 2.0f, colour, outline, 4);
    }
}

juce::Label* MyLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (juce::Font (11.0f));
    return label;
}

//==============================================================================
void MyLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto activeArea = button.getActiveArea();
    const auto background = button.getTabBackgroundColour();
    const bool front = button.getToggleState();
    // Only the front tab is filled; behind the others, whatever the bar has painted stays visible.
    if (front)
    {
        g.setColour (background);
        g.fillRect (activeArea);
    }

    auto& bar = button.getTabbedButtonBar();
    const int colourId = front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;
    // The contrasting colour is the last resort. A colour set on the tab bar wins, then one set on
    // this look and feel.
    auto colour = background.contrasting().withAlpha (1.0f);
    if (bar.isColourSpecified (colourId))
        colour = bar.findColour (colourId);
    else if (isColourSpecified (colourId))
        colour = findColour (colourId);
    if (! button.isEnabled())
        colour = colour.darker (0.4f);

    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    // On a vertical bar the text runs along the tab's height, so the sides swap before the layout
    // wraps to length: an area 30 wide and 100 high is laid out as 100 by 30.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::Font font (14.0f);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (button.getButtonText().trim(), font, colour);
    juce::TextLayout layout;
    layout.createLayout (text, length);

    juce::AffineTransform t;
    // The text is laid out from the origin, and this moves it onto the tab. At the left it turns
    // anticlockwise and starts from the bottom-left corner, at the right clockwise from the
    // top-right corner.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:   t = t.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom()); break;
        case juce::TabbedButtonBar::TabsAtRight:  t = t.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY()); break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom: t = t.translated (area.getX(), area.getY()); break;
        default: break;
    }
    // Applied just before the text, because it would also move anything drawn after it.
    g.addTransform (t);
    layout.draw (g, juce::Rectangle<float> (length, depth));
}

// The empty body replaces the base class's drawing, so nothing is painted behind the front tab.
void MyLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

//==============================================================================
void MyLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                     const juce::String& textToShow)
{
    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));
    // The negated test also catches NaN, which fails both comparisons. Such a value, or one
    // outside 0 to 1, leaves just the background, without text or outline.
    if (! (progress >= 0.0 && progress <= 1.0))
        return;

    g.setColour (bar.findColour (juce::ProgressBar::foregroundColourId));
    // The fill is inset by 2 pixels on each side: width 104 at progress 0.5 gives a bar 50 wide.
    g.fillRect (juce::Rectangle<float> (2.0f, 2.0f, (float) (width - 4) * (float) progress, (float) (height - 4)));

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont ((float) height * 0.7f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0x4CFFFFFFu));
    g.drawRect (0, 0, width, height, 1);
}

juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    // Names LookAndFeel_V2 to bypass V4's version, which resizes the window and moves the buttons
    // itself; the changes below start from the V2 layout.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    const auto bounds = window->getBounds();
    // Grows by 25 on each side around the same centre: 300 by 150 at (100, 100) becomes 350 by 200
    // at (75, 75).
    window->setBounds (bounds.getX() - 25, bounds.getY() - 25, bounds.getWidth() + 50, bounds.getHeight() + 50);
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // Child positions are relative to the window, so 25 to the right makes up for the
            // wider left side; 40 down is 15 more than the top gained.
            const auto moved = button->getBounds() + juce::Point<int> (25, 40);
            button->setBounds (moved.getX(), moved.getY(), getTextButtonWidthToFitText (*button, 32), 32);
        }
    return window;
}

juce::Font MyLookAndFeel::getAlertWindowFont()
{
    return juce::Font (11.0f);
}

void MyLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                                juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    constexpr int rowHeight = 28, goUpWidth = 50;
    // Each remove call shrinks the rectangle it is called on, so the order decides the layout: top
    // and bottom rows first, then the preview, and the list takes the rest.
    auto b = browser.getLocalBounds().reduced (20, 5);
    auto top = b.removeFromTop (rowHeight);
    auto bottom = b.removeFromBottom (rowHeight);

    if (currentPathBox != nullptr)
        currentPathBox->setBounds (top.removeFromLeft (top.getWidth() - goUpWidth));
    // This gap comes out of the 50 pixels left by the path box, so the button is 44 wide. Without
    // a path box the button gets the rest of the row.
    top.removeFromLeft (6);
    if (goUpButton != nullptr)
        goUpButton->setBounds (top);

    bottom.removeFromLeft (20);
    if (filenameBox != nullptr)
        filenameBox->setBounds (bottom);

    // The preview takes the right third: 600 gives it 200 and leaves 400 for the list. Without
    // one, the list keeps the full width.
    if (preview != nullptr)
        preview->setBounds (b.removeFromRight (b.getWidth() / 3));
    // The list type is not itself a juce::Component, so the cast finds the component behind it; a
    // null list gives null and is skipped.
    if (auto* listComponent = dynamic_cast<juce::Component*> (list))
        listComponent->setBounds (b.reduced (0, 10));
}
