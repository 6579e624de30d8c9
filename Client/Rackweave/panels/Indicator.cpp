/*
 * Cuts a film strip into frames once, then draws the one whose index is in currentFrame. That
 * index is atomic because a parameter callback may write it off the message thread while paint
 * reads it. setLevel and the parameter path map their input to a frame by different rules, and
 * both repaint only on a change.
 */
#include "Indicator.h"

#include "PanelImages.h"

#include <cmath>

Indicator::Indicator (int index, const juce::String& path, int frameCount, juce::RangedAudioParameter* p)
    : picturePath (path), numFrames (juce::jmax (0, frameCount)), meterIndex (index), parameter (p),
      frameRange (0.0f, (float) juce::jmax (1, juce::jmax (0, frameCount)), 1.0f, 1.0f)
{
    image = PanelImages::load (picturePath);
    auto strip = PanelImages::cutFilmStrip (image, numFrames);
    frames = std::move (strip.frames);
    frameWidth = strip.frameWidth;
    frameHeight = strip.frameHeight;

    if (parameter != nullptr)
    {
        parameter->addListener (this);
        currentFrame = frameForParameterValue (parameter->getValue());
    }
}

Indicator::~Indicator()
{
    if (parameter != nullptr)
        parameter->removeListener (this);
    // With the listener removed first, later parameter changes cannot queue an update after this
    // cancel.
    cancelPendingUpdate();
}

void Indicator::setLevel (float level)
{
    if (std::isnan (level) || numFrames < 1)
        return;
    const float clamped = juce::jlimit (0.0f, 1.0f, level);
    // With 5 frames, 0.5 gives frame 2 and 1.0 gives frame 4.
    showFrame ((int) std::round (clamped * (float) (numFrames - 1)));
}

int Indicator::frameForParameterValue (float p) const
{
    if (numFrames < 1 || std::isnan (p))
        return 0;
    // With 5 frames, 0.5 gives 2.5, which snaps to 3; 1.0 gives 5, which the limit below brings
    // back to 4.
    const float stepped = frameRange.snapToLegalValue (juce::jlimit (0.0f, 1.0f, p) * (float) numFrames);
    return juce::jlimit (0, numFrames - 1, (int) stepped);
}

void Indicator::parameterValueChanged (int, float newValue)
{
    const int frame = frameForParameterValue (newValue);
    if (currentFrame.exchange (frame) == frame)
        return;
    // Host automation may call from any thread; the repaint belongs on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        triggerAsyncUpdate();
}

void Indicator::handleAsyncUpdate()
{
    repaint();
}

void Indicator::showFrame (int frame)
{
    if (currentFrame.exchange (frame) != frame)
        repaint();
}

void Indicator::paint (juce::Graphics& g)
{
    const int frame = currentFrame.load();
    if (frame >= 0 && frame < (int) frames.size() && frames[(size_t) frame].isValid())
        g.drawImageAt (frames[(size_t) frame], 0, 0);
}
