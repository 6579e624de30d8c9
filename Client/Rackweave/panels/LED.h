#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A lamp drawn from a two-state image: off in the top half, on in the bottom half.
class LED : public juce::Component
{
public:
    explicit LED (const juce::String& picturePath);

    // Repaints only when the state changes.
    void setState (bool on);
    bool getState() const { return state; }

    // The picture's width and half its height (0 x 0 without a picture).
    int getImageWidth() const { return image.isValid() ? image.getWidth() : 0; }
    int getImageHeight() const { return image.isValid() ? image.getHeight() / 2 : 0; }

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
    juce::Image offImage;
    juce::Image onImage;
    bool state = false;
};
