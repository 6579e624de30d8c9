/*
 * Overrides the drawing, font and layout hooks that JUCE components call on their current
 * look-and-feel, so one instance restyles the components it is set on and the children that
 * inherit it. A component being painted or laid out passes itself to the matching hook, which can
 * read its state from that argument. The thumb size is the state declared here: one pair of
 * numbers for the whole instance, not one per slider. Components do not own their look-and-feel,
 * so the instance must outlive them or be detached with setLookAndFeel (nullptr) first.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's dark look: LookAndFeel_V4's dark scheme with our colours, "Arial"
// as the sans-serif face and buttons, combo boxes and slider thumbs drawn from
// built-in pictures.
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MyLookAndFeel();

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    // Reached from ToggleButton::paintButton. RadioButton and SwitchCustom replace that method
    // without calling the base, so changes here do not show on them.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    // StepButton is painted through this hook. ImageButton has already worked out the target
    // rectangle and picked the image for the button's current state.
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    // Combo boxes and menus
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getPopupMenuFont() override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    // Slider painting enters at drawLinearSlider. This hook and the thumb one run when an
    // implementation of that method calls them, so the three must be changed together.
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                juce::Slider&) override;
    // The slider takes ownership of the returned label. A slider set to NoTextBox, as SliderCustom
    // is on construction, needs none.
    juce::Label* createSliderTextBox (juce::Slider&) override;
    // The rectangles returned are in the slider's own coordinates and place both its track and its
    // text box.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Tabs
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    // Progress bars, alert windows, file browsers
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    // The caller owns the returned window. numButtons says how many of the three button texts
    // count.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    juce::Font getAlertWindowFont() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    float getThumbWidth() const { return thumbWidth; }
    float getThumbHeight() const { return thumbHeight; }

    // The built-in pictures ("button_pressed.png", "button_normal.png", "thumb_horizontal.png", "thumb_vertical.png").
    static juce::Image pressedImage();
    static juce::Image normalImage();
    static juce::Image horizontalThumbImage();
    static juce::Image verticalThumbImage();

private:
    // Horizontal sliders use a 30 x 12 thumb, vertical ones 18 x 38.
    void setThumbSizeFor (const juce::Slider&);

    // Starts as the vertical 18 x 38 pair. Width and height must change together, or the getters
    // would report a mix of both orientations.
    float thumbWidth = 18.0f;
    float thumbHeight = 38.0f;
};
