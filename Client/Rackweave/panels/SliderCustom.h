#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A slider bound to one unit parameter and drawn from a film strip of numFrames
// frames stacked vertically. The base of the knobs and stepped switches.
class SliderCustom : public juce::Slider
{
public:
    SliderCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                  const juce::String& picturePath, int numFrames);
    ~SliderCustom() override;

    virtual int getFrameWidth() const { return frameWidth; }
    virtual int getFrameHeight() const { return frameHeight; }

    int getNumFrames() const { return numFrames; }
    // The film strip the control is drawn from, as the panel named it.
    const juce::String& getPicturePath() const { return picturePath; }
    const juce::String& getParamID() const { return paramID; }
    bool isBound() const { return attachment != nullptr; }

protected:
    // Draws frame index at (x, y) unscaled; nothing for an index outside the strip.
    void drawFrame (juce::Graphics& g, int index, int x, int y) const;

    // Sets the disabled look before drawing; subclasses call it first in paint.
    void applyDisabledLook();

    void enablementChanged() override;
    void parentHierarchyChanged() override;

    juce::String paramID;
    juce::String picturePath;
    juce::Image image;
    int frameHeight = 0;
    int frameWidth = 0;
    int numFrames = 0;
    std::vector<juce::Image> frames;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
