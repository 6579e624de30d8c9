#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// A meter or lamp drawn from a film strip: shows one frame, chosen by a level
// that the panel sets or by a parameter that it follows.
class Indicator : public juce::Component,
                  public juce::AudioProcessorParameter::Listener,
                  private juce::AsyncUpdater
{
public:
    Indicator (int meterIndex, const juce::String& picturePath, int numFrames, juce::RangedAudioParameter* parameter = nullptr);
    ~Indicator() override;

    // Level 0..1 to frame round(level * (N - 1)); a level that is not a number keeps the frame.
    void setLevel (float level);

    int getCurrentFrame() const { return currentFrame.load(); }
    int getMeterIndex() const { return meterIndex; }
    int getNumFrames() const { return numFrames; }
    // The film strip the indicator is drawn from, as the panel named it.
    const juce::String& getPicturePath() const { return picturePath; }
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }

    // The frame for a normalised parameter value: p * N snapped to whole steps, limited to 0..N - 1.
    int frameForParameterValue (float normalisedValue) const;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void paint (juce::Graphics& g) override;

private:
    void handleAsyncUpdate() override;
    void showFrame (int frame);

    juce::String picturePath;
    juce::Image image;
    int frameHeight = 0;
    int frameWidth = 0;
    int numFrames = 0;
    std::atomic<int> currentFrame { 0 };
    int meterIndex;
    std::vector<juce::Image> frames;
    juce::RangedAudioParameter* parameter;
    juce::NormalisableRange<float> frameRange;
};
